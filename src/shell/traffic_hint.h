#pragma once

#include <string_view>

#include "platform/endpoint_table_source.h"

namespace konnexa {

// The hint of the traffic command and its columns: why the connections carry no figures where
// the endpoint source cannot give them, else the command's own hint.
std::string_view TrafficHint(TrafficAvailability availability, std::string_view ownHint);

}  // namespace konnexa

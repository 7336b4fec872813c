#pragma once

#include "platform/service_names.h"

namespace konnexa {

// Service names from the socket layer's services database (getservbyport). Needs the socket
// layer started.
class WinsockServices : public ServiceNameSource {
public:
    std::optional<std::string> ServiceName(std::uint16_t port, std::string_view protocol) override;
};

}  // namespace konnexa

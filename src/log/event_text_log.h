#pragma once

#include <string>
#include <string_view>

#include "log/endpoint_record.h"

namespace konnexa {

// An event as one line of the text log: the date and time, the event's German word padded to
// 11 characters, what it adds (the state before a change, how long a closed endpoint was seen)
// padded to 24 characters, then the row's line as a log block writes it. Ends with CR LF.
void AppendTextEvent(std::string& out, const EndpointFields& fields, const EventDetail& event,
                     std::string_view dateTimeText);

}  // namespace konnexa

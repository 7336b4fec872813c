#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "log/endpoint_record.h"

namespace konnexa {

// Which endpoints konnexa-log writes. Each list that is not empty must match one of its values;
// the filter only selects what is written and never changes what the monitor keeps.
struct EndpointFilter {
    std::vector<std::uint32_t> pids;
    std::vector<std::uint16_t> ports;   // the local or the remote port
    std::vector<std::uint32_t> states;  // TCP states; UDP endpoints have none

    bool Empty() const { return pids.empty() && ports.empty() && states.empty(); }
    // An event matches with the endpoint's state or, for a change, with the state before it.
    bool Matches(const EndpointFields& fields, std::optional<std::uint32_t> oldState = {}) const;
};

// The state value of a state given as its German name (letters in either case) or as its
// number from 1 to 12; none for anything else.
std::optional<std::uint32_t> ParseTcpState(std::string_view text);

}  // namespace konnexa

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace konnexa {

// The services database: the name of a port for a protocol ("TCP" or "UDP", matched without
// regard to case), or nothing when the port has no entry.
class ServiceNameSource {
public:
    virtual ~ServiceNameSource() = default;

    virtual std::optional<std::string> ServiceName(std::uint16_t port,
                                                   std::string_view protocol) = 0;
};

}  // namespace konnexa

/*
 * Gives the display text of a TCP state and of an IPv4 address field.
 */
#include "platform/endpoint_rows.h"

#include <cstdio>

namespace konnexa {

std::string_view TcpStateName(std::uint32_t state) {
    return state < TcpStateNames.size() ? TcpStateNames[state] : TcpStateNames[0];
}

std::string FormatIPv4(std::uint32_t address) {
    char text[16];
    // The low byte is the first number: 0x0100007F prints 127.0.0.1.
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address & 0xFFu, (address >> 8) & 0xFFu,
                  (address >> 16) & 0xFFu, address >> 24);
    return text;
}

}  // namespace konnexa

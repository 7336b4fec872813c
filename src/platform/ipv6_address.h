#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace konnexa {

// Sixteen address bytes in network order, as the IPv6 tables of the platforms hold them.
using Ipv6Bytes = std::array<std::uint8_t, 16>;

// An IPv6 address with the zone (interface index) it belongs to; the zone is 0 where the
// address needs none or the platform did not tell.
struct Ipv6Address {
    Ipv6Bytes bytes{};
    std::uint32_t scopeId = 0;

    friend bool operator==(const Ipv6Address&, const Ipv6Address&) = default;
};

bool IsUnspecified(const Ipv6Bytes& address);   // ::
bool IsIpv6Loopback(const Ipv6Bytes& address);  // ::1
bool IsIpv4Mapped(const Ipv6Bytes& address);    // ::ffff:a.b.c.d
// Whether the address is only meaningful together with its zone: link-local unicast
// (fe80::/10) and interface- or link-local multicast.
bool NeedsZone(const Ipv6Bytes& address);

// The compressed text of an address (RFC 5952): lower-case hexadecimal without leading zeros,
// the longest run of two or more zero groups (the first of equally long ones) written as "::",
// and the mapped form with its IPv4 part dotted ("::ffff:10.0.0.1").
std::string FormatIPv6(const Ipv6Bytes& address);

// The text of an address with its zone, "fe80::1%eth0", where the address needs one and the
// zone is known (scopeId nonzero); zoneName is what stands after "%" (an interface name, or the
// index itself where no name is known).
std::string FormatIPv6(const Ipv6Bytes& address, std::uint32_t scopeId, std::string_view zoneName);

// The address in a text of the forms FormatIPv6 writes, and any other valid form (leading
// zeros, upper case, a dotted IPv4 tail); a "%zone" at the end is allowed and left out. Nothing
// for a text that is no IPv6 address.
std::optional<Ipv6Bytes> ParseIPv6(std::string_view text);

}  // namespace konnexa

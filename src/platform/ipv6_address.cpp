/*
 * Tests, formats and parses IPv6 addresses held as sixteen network-order bytes. FormatIPv6 writes
 * the mapped form dotted, else compresses the longest zero-group run, and the zoned overload adds
 * "%zone" only where NeedsZone holds. ParseIPv6 drops any zone, splits at one "::", reads each
 * side through ParseGroups and ParseDottedQuad, and lays the head groups from the front and the
 * tail groups against the end, zeros between.
 */
#include "platform/ipv6_address.h"

#include <algorithm>
#include <charconv>

namespace konnexa {
namespace {

// The first twelve bytes of every IPv4-mapped address; the IPv4 address fills the last four.
constexpr std::array<std::uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

std::uint16_t Group(const Ipv6Bytes& address, std::size_t group) {
    // The first byte is the high one: bytes 0x20, 0x01 give 0x2001.
    return static_cast<std::uint16_t>((address[group * 2] << 8) | address[group * 2 + 1]);
}

// The dotted quad at the end of a text, as four bytes.
std::optional<std::array<std::uint8_t, 4>> ParseDottedQuad(std::string_view text) {
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The first three numbers end at a dot; the fourth runs to the end, so a trailing dot or a
        // fifth number fails its parse.
        const std::size_t dot = i + 1 < bytes.size() ? text.find('.') : text.size();
        if (dot == std::string_view::npos || dot == 0 || dot > 3) {
            return std::nullopt;
        }
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + dot, value);
        if (error != std::errc() || end != text.data() + dot || value > 255) {
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>(value);
        // After the fourth number dot + 1 passes the end, hence the cap.
        text.remove_prefix(std::min(dot + 1, text.size()));
    }
    return bytes;
}

// The 16-bit groups of one side of "::"; the last may be a dotted quad (two groups) when
// dottedAllowed. Nothing when a group does not parse or there are more than max.
std::optional<std::size_t> ParseGroups(std::string_view text, bool dottedAllowed,
                                       std::array<std::uint16_t, 8>& groups, std::size_t max) {
    std::size_t count = 0;
    if (text.empty()) {
        return count;
    }
    while (true) {
        const std::size_t colon = text.find(':');
        const std::string_view piece = text.substr(0, colon);
        if (colon == std::string_view::npos && dottedAllowed &&
            piece.find('.') != std::string_view::npos) {
            const auto quad = ParseDottedQuad(piece);
            if (!quad || count + 2 > max) {
                return std::nullopt;
            }
            groups[count++] = static_cast<std::uint16_t>(((*quad)[0] << 8) | (*quad)[1]);
            groups[count++] = static_cast<std::uint16_t>(((*quad)[2] << 8) | (*quad)[3]);
            return count;
        }
        // An empty piece means a stray colon; more than four digits cannot fit 16 bits.
        if (piece.empty() || piece.size() > 4 || count + 1 > max) {
            return std::nullopt;
        }
        std::uint16_t value = 0;
        const auto [end, error] =
            std::from_chars(piece.data(), piece.data() + piece.size(), value, 16);
        if (error != std::errc() || end != piece.data() + piece.size()) {
            return std::nullopt;
        }
        groups[count++] = value;
        if (colon == std::string_view::npos) {
            return count;
        }
        text.remove_prefix(colon + 1);
    }
}

}  // namespace

bool IsUnspecified(const Ipv6Bytes& address) {
    return std::all_of(address.begin(), address.end(), [](std::uint8_t byte) { return byte == 0; });
}

bool IsIpv6Loopback(const Ipv6Bytes& address) {
    return std::all_of(address.begin(), address.end() - 1,
                       [](std::uint8_t byte) { return byte == 0; }) &&
           address[15] == 1;
}

bool IsIpv4Mapped(const Ipv6Bytes& address) {
    return std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), address.begin());
}

bool NeedsZone(const Ipv6Bytes& address) {
    const bool linkLocal = address[0] == 0xFE && (address[1] & 0xC0) == 0x80;
    // The low nibble of the second byte is the multicast scope; scopes 0 to 2 count, as ff02::1
    // with scope 2.
    const bool scopedMulticast = address[0] == 0xFF && ((address[1] & 0x0F) <= 2);
    return linkLocal || scopedMulticast;
}

std::string FormatIPv6(const Ipv6Bytes& address) {
    if (IsIpv4Mapped(address)) {
        std::string text = "::ffff:";
        for (std::size_t i = 12; i < 16; ++i) {
            if (i > 12) {
                text += '.';
            }
            text += std::to_string(address[i]);
        }
        return text;
    }
    // The longest run of zero groups, if it is at least two long.
    std::size_t bestStart = 8;
    std::size_t bestLength = 1;
    for (std::size_t start = 0; start < 8;) {
        std::size_t end = start;
        while (end < 8 && Group(address, end) == 0) {
            ++end;
        }
        // Strictly longer, so the first of equally long runs wins.
        if (end - start > bestLength) {
            bestStart = start;
            bestLength = end - start;
        }
        start = end == start ? start + 1 : end;
    }
    std::string text;
    // Eight four-digit groups and seven colons: 39 characters at most.
    text.reserve(39);
    char digits[8];
    for (std::size_t group = 0; group < 8; ++group) {
        if (group == bestStart) {
            text += "::";
            // Jumps past the run; the trailing ':' then suppresses the next separator.
            // 2001:db8:0:0:0:0:0:1 has the run at groups 2 to 6 and gives 2001:db8::1.
            group += bestLength - 1;
            continue;
        }
        if (!text.empty() && text.back() != ':') {
            text += ':';
        }
        const auto end =
            std::to_chars(digits, digits + sizeof digits, Group(address, group), 16).ptr;
        text.append(digits, end);
    }
    return text;
}

std::string FormatIPv6(const Ipv6Bytes& address, std::uint32_t scopeId, std::string_view zoneName) {
    std::string text = FormatIPv6(address);
    // An empty zone name falls back to the number.
    if (scopeId != 0 && NeedsZone(address)) {
        text += '%';
        if (zoneName.empty()) {
            text += std::to_string(scopeId);
        } else {
            text.append(zoneName);
        }
    }
    return text;
}

std::optional<Ipv6Bytes> ParseIPv6(std::string_view text) {
    if (const std::size_t percent = text.find('%'); percent != std::string_view::npos) {
        text = text.substr(0, percent);
    }
    // Two is "::"; 45 is six full groups, six colons and 255.255.255.255.
    if (text.size() < 2 || text.size() > 45) {
        return std::nullopt;
    }
    std::array<std::uint16_t, 8> head{};
    std::array<std::uint16_t, 8> tail{};
    std::size_t headCount = 0;
    std::size_t tailCount = 0;
    const std::size_t gap = text.find("::");
    if (gap == std::string_view::npos) {
        // Without "::" exactly eight groups are needed, a dotted tail counting two.
        const auto count = ParseGroups(text, true, head, 8);
        if (!count || *count != 8) {
            return std::nullopt;
        }
        headCount = 8;
    } else {
        const std::string_view after = text.substr(gap + 2);
        if (after.find("::") != std::string_view::npos) {
            return std::nullopt;
        }
        // "::" stands for at least one zero group, so the sides hold at most seven together; the
        // tail gets what the head leaves.
        const auto before = ParseGroups(text.substr(0, gap), false, head, 7);
        if (!before) {
            return std::nullopt;
        }
        const auto behind = ParseGroups(after, true, tail, 7 - *before);
        if (!behind) {
            return std::nullopt;
        }
        headCount = *before;
        tailCount = *behind;
    }
    Ipv6Bytes address{};
    const auto put = [&address](std::size_t group, std::uint16_t value) {
        address[group * 2] = static_cast<std::uint8_t>(value >> 8);
        address[group * 2 + 1] = static_cast<std::uint8_t>(value & 0xFF);
    };
    for (std::size_t i = 0; i < headCount; ++i) {
        put(i, head[i]);
    }
    for (std::size_t i = 0; i < tailCount; ++i) {
        // Tail groups end at group 7: fe80::1 puts 0xFE80 in group 0 and 1 in group 7.
        put(8 - tailCount + i, tail[i]);
    }
    return address;
}

}  // namespace konnexa

/*
 * Tests IPv6 text handling on 16-byte addresses. FormatIPv6 writes the short form: it compresses
 * the longest zero run, writes IPv4-mapped addresses with a dotted tail, and adds a zone only to
 * addresses that need one. ParseIPv6 reads back every text that FormatIPv6 writes and rejects
 * malformed input. The kind predicates tell unspecified, loopback, IPv4-mapped and zone-needing
 * addresses apart. The Bytes helper builds each address from eight 16-bit groups so the cases read
 * like the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ipv6_address.h"

namespace konnexa {
namespace {

// Each group is stored high byte first, so 0x2001 becomes 0x20 then 0x01. Groups not given stay
// zero from the value-initialised array.
Ipv6Bytes Bytes(std::initializer_list<int> groups) {
    Ipv6Bytes bytes{};
    std::size_t at = 0;
    for (const int group : groups) {
        bytes[at++] = static_cast<std::uint8_t>(group >> 8);
        bytes[at++] = static_cast<std::uint8_t>(group & 0xFF);
    }
    return bytes;
}

// One address paired with the exact short text that FormatIPv6 must write for it.
struct TextCase {
    Ipv6Bytes address;
    std::string text;
};

TEST(FormatIPv6, WritesTheShortFormOfRfc5952) {
    const std::vector<TextCase> cases = {
        {Bytes({0, 0, 0, 0, 0, 0, 0, 0}), "::"},
        {Bytes({0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
        {Bytes({0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}), "2001:db8::1"},
        // The longest run of zeros is compressed; of two equally long ones the first.
        {Bytes({0x2001, 0xdb8, 0, 0, 1, 0, 0, 0}), "2001:db8:0:0:1::"},
        {Bytes({0x2001, 0, 0, 1, 0, 0, 1, 1}), "2001::1:0:0:1:1"},
        // A single zero group is never compressed.
        {Bytes({0x2001, 0xdb8, 0, 1, 1, 1, 1, 1}), "2001:db8:0:1:1:1:1:1"},
        {Bytes({0xfe80, 0, 0, 0, 0x21c, 0x42ff, 0xfe00, 0xabcd}), "fe80::21c:42ff:fe00:abcd"},
        {Bytes({0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff}),
         "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        {Bytes({0, 0, 0, 0, 0, 0xffff, 0x0a00, 0x0001}), "::ffff:10.0.0.1"},
        {Bytes({1, 0, 0, 0, 0, 0, 0, 0}), "1::"},
    };
    // Each case is checked both ways, so the formatter and the parser must agree on every listed
    // form.
    for (const TextCase& c : cases) {
        EXPECT_EQ(FormatIPv6(c.address), c.text);
        // Every text it writes reads back as the same address.
        EXPECT_EQ(ParseIPv6(c.text), c.address) << c.text;
    }
}

TEST(FormatIPv6, AddsTheZoneOnlyToAddressesThatNeedOne) {
    // fe80::1 is link-local, so its text carries a zone whenever the zone index is not 0.
    const Ipv6Bytes linkLocal = Bytes({0xfe80, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(FormatIPv6(linkLocal, 2, "eth0"), "fe80::1%eth0");
    // Without a name the index stands for the zone, and a zone of 0 is none.
    EXPECT_EQ(FormatIPv6(linkLocal, 7, ""), "fe80::1%7");
    EXPECT_EQ(FormatIPv6(linkLocal, 0, "eth0"), "fe80::1");
    EXPECT_EQ(FormatIPv6(Bytes({0xff02, 0, 0, 0, 0, 0, 0, 0xfb}), 3, "wlan0"), "ff02::fb%wlan0");
    // 2001:db8::1 is a global address, so the zone index and name are dropped even though they are
    // given.
    EXPECT_EQ(FormatIPv6(Bytes({0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}), 2, "eth0"), "2001:db8::1");
    // The multicast address ff02::fb keeps its zone, but ff05::2 does not.
    EXPECT_EQ(FormatIPv6(Bytes({0xff05, 0, 0, 0, 0, 0, 0, 2}), 2, "eth0"), "ff05::2");
}

TEST(ParseIPv6, ReadsEveryValidFormAndNothingElse) {
    EXPECT_EQ(ParseIPv6("2001:0DB8:0000:0000:0000:0000:0000:0001"),
              Bytes({0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(ParseIPv6("fe80::1%eth0"), Bytes({0xfe80, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(ParseIPv6("::1.2.3.4"), Bytes({0, 0, 0, 0, 0, 0, 0x102, 0x304}));
    EXPECT_EQ(ParseIPv6("1:2:3:4:5:6:7::"), Bytes({1, 2, 3, 4, 5, 6, 7, 0}));
    for (const char* text :
         {"", ":", ":::", "1::2::3", "12345::", "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7", "::g",
          "10.0.0.1", "localhost", "1:2:3:4:5:6:7::8", "::1.2.3", "::1.2.3.256",
          ":1::", "1::2:", "*:*", "::ffff:1.2.3.4.5"}) {
        EXPECT_FALSE(ParseIPv6(text).has_value()) << text;
    }
}

TEST(Ipv6AddressKinds, TellTheSpecialAddressesApart) {
    EXPECT_TRUE(IsUnspecified(Bytes({0, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_FALSE(IsUnspecified(Bytes({0, 0, 0, 0, 0, 0, 0, 1})));
    EXPECT_TRUE(IsIpv6Loopback(Bytes({0, 0, 0, 0, 0, 0, 0, 1})));
    EXPECT_FALSE(IsIpv6Loopback(Bytes({1, 0, 0, 0, 0, 0, 0, 1})));
    EXPECT_TRUE(IsIpv4Mapped(Bytes({0, 0, 0, 0, 0, 0xffff, 0x7f00, 1})));
    EXPECT_FALSE(IsIpv4Mapped(Bytes({0, 0, 0, 0, 0, 0, 0x7f00, 1})));
    // This is the edge of fe80::/10. The first ten bits of 0xfebf are 1111111010, which is inside
    // the range. For 0xfec0 they are 1111111011, which is outside.
    EXPECT_TRUE(NeedsZone(Bytes({0xfebf, 0, 0, 0, 0, 0, 0, 1})));
    EXPECT_FALSE(NeedsZone(Bytes({0xfec0, 0, 0, 0, 0, 0, 0, 1})));
}

}  // namespace
}  // namespace konnexa

/*
 * Tests ParseSysNetFacts, which builds SysNetFacts from the files in a network adapter's sysfs
 * folder, read through a SysFileReader, and SocketInodeOfLink, which takes the inode out of a
 * socket:[n] link target. FilesOf stands in for the folder with a map from file name to content
 * and answers nullopt for any name not in the map.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/linux/proc_net_tables.h"
#include "platform/linux/proc_socket_owners.h"

namespace konnexa {
namespace {

SysFileReader FilesOf(std::map<std::string, std::string> files) {
    // The lambda owns the map, so the reader stays valid after FilesOf returns.
    return [files = std::move(files)](const char* file) -> std::optional<std::string> {
        const auto found = files.find(file);
        return found == files.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

TEST(ParseSysNetFacts, ReadsTheFilesAnAdapterFolderHolds) {
    const SysNetFacts facts = ParseSysNetFacts(FilesOf({
        {"ifindex", "3\n"},
        {"type", "1\n"},
        {"mtu", "9000\n"},
        {"flags", "0x1003\n"},
        {"speed", "-1\n"},
        {"address", "02:fc:00:00:00:01\n"},
        {"addr_len", "4\n"},
        {"operstate", "up\n"},
        {"statistics/rx_nohandler", "12\n"},
    }));
    EXPECT_TRUE(facts.present);
    EXPECT_EQ(facts.index, 3u);
    EXPECT_EQ(facts.arpHardwareType, 1u);
    EXPECT_EQ(facts.mtu, 9000u);
    EXPECT_EQ(facts.flags, 0x1003u);
    EXPECT_EQ(facts.speedMbits, -1);
    // The address has 6 bytes, but only the first 4 that addr_len allows are kept.
    EXPECT_EQ(facts.addressLength, 4u);  // addr_len cuts the address short
    EXPECT_EQ(facts.address[0], 0x02u);
    EXPECT_EQ(facts.operState, "up");
    EXPECT_EQ(facts.rxNoHandler, 12u);
}

TEST(ParseSysNetFacts, BrokenOrMissingFilesGiveTheDefaults) {
    // present depends only on a readable, non-negative ifindex: a missing, negative or non-numeric
    // one leaves it false.
    EXPECT_FALSE(ParseSysNetFacts(FilesOf({{"mtu", "1500"}})).present);
    EXPECT_FALSE(ParseSysNetFacts(FilesOf({{"ifindex", "-2"}})).present);
    EXPECT_FALSE(ParseSysNetFacts(FilesOf({{"ifindex", "x"}})).present);

    const SysNetFacts facts = ParseSysNetFacts(FilesOf({
        {"ifindex", "2"},
        {"mtu", "99999999999"},
        {"flags", "0xZZ"},
        {"speed", "fast"},
        {"address", "02:fc:zz"},
        {"statistics/rx_nohandler", "-5"},
    }));
    EXPECT_TRUE(facts.present);
    // 99999999999 is above 4294967295, and the mtu is clamped to that maximum rather than wrapped
    // or zeroed.
    EXPECT_EQ(facts.mtu, 0xFFFFFFFFu);
    EXPECT_EQ(facts.flags, 0u);
    EXPECT_EQ(facts.speedMbits, -1);
    // One bad byte discards the whole address. The missing operstate gives "", and the negative
    // counter gives 0.
    EXPECT_EQ(facts.addressLength, 0u);
    EXPECT_EQ(facts.operState, "");
    EXPECT_EQ(facts.rxNoHandler, 0u);
}

TEST(SocketInodeOfLink, OnlySocketLinksNameAnInode) {
    const struct {
        const char* link;
        std::uint64_t inode;
    } cases[] = {
        {"socket:[12345]", 12345}, {"socket:[18446744073709551615]", ~std::uint64_t{0}},
        {"socket:[]", 0},          {"socket:[12", 0},
        {"socket:[1x]", 0},        {"pipe:[12345]", 0},
        {"/dev/null", 0},          {"socket:[99999999999999999999]", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SocketInodeOfLink(c.link), c.inode) << c.link;
    }
}

}  // namespace
}  // namespace konnexa

#include "platform/linux/getnameinfo_resolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/endpoint_rows.h"
#include "resolver_answers.h"

namespace konnexa {
namespace {

using namespace std::chrono_literals;

using testing::CollectUntil;
using testing::WaitRaised;

// Whether /etc/hosts gives a name for the address.
bool HostsFileNames(const std::string& wanted) {
    // If the file cannot be opened, the first getline fails and the function returns false.
    std::ifstream hosts("/etc/hosts");
    for (std::string line; std::getline(hosts, line);) {
        // Text from '#' onward is a comment and is dropped. A line matches only if its first word
        // is the address and a second word (a name) follows it.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string address;
        std::string name;
        if (words >> address >> name && address == wanted) {
            return true;
        }
    }
    return false;
}

TEST(GetnameinfoResolver, ResolvesTheIpv6LoopbackThroughTheSystem) {
    // Only a name the hosts file gives keeps the query on this machine.
    if (!HostsFileNames("::1")) {
        GTEST_SKIP() << "the hosts file has no name for ::1";
    }
    Ipv6Address loopback;
    // Byte 15 is the last of the 16 bytes, so setting it to 1 makes the loopback address ::1.
    loopback.bytes[15] = 1;
    std::string direct;
    EXPECT_EQ(SystemReverseLookup6(loopback, direct), 0);
    EXPECT_FALSE(direct.empty());

    GetnameinfoResolver resolver;
    // The resolver is given the same system lookup used in the direct call, so the two names come
    // from one source and can be compared.
    resolver.SetIpv6Lookup(SystemReverseLookup6);
    const auto handle = resolver.StartIpv6(loopback);
    // A handle of 0 fails the test here, before any answers are collected.
    ASSERT_NE(handle, 0u);
    const auto answers = CollectUntil(resolver, handle);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (LookupAnswer{handle, 0, direct}));
}

TEST(GetnameinfoResolver, ResolvesLoopbackThroughTheSystem) {
    // Only a name the hosts file gives keeps the query on this machine.
    if (!HostsFileNames("127.0.0.1")) {
        GTEST_SKIP() << "the hosts file has no name for 127.0.0.1";
    }

    std::string direct;
    EXPECT_EQ(SystemReverseLookup(kLoopbackAddress, direct), 0);
    EXPECT_FALSE(direct.empty());

    GetnameinfoResolver resolver;
    const auto handle = resolver.Start(kLoopbackAddress);
    ASSERT_NE(handle, 0u);
    const auto answers = CollectUntil(resolver, handle);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (LookupAnswer{handle, 0, direct}));
}

}  // namespace
}  // namespace konnexa

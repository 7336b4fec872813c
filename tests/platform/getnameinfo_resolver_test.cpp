#include "platform/linux/getnameinfo_resolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace konnexa {
namespace {

using namespace std::chrono_literals;

constexpr auto kDeadline = 60s;
constexpr std::uint32_t kLoopback = 0x0100007F;

bool WaitRaised(const Notification* notification, std::chrono::milliseconds timeout) {
    const Notification* const watched[] = {notification};
    return WaitForNotification(watched, timeout).has_value();
}

// Collects answers, waiting on the notification, until one for the handle `until`
// has arrived or the deadline passes.
std::vector<LookupAnswer> CollectUntil(ReverseResolver& resolver, std::uint32_t until) {
    std::vector<LookupAnswer> answers;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!WaitRaised(resolver.Notifier(), 1s)) {
            continue;
        }
        for (auto& answer : resolver.TakeAnswers()) {
            answers.push_back(std::move(answer));
            if (answers.back().handle == until) {
                return answers;
            }
        }
    }
    ADD_FAILURE() << "no answer for handle " << until << " before the deadline";
    return answers;
}

TEST(GetnameinfoResolver, ResolvesLoopbackThroughTheSystem) {
    // Only a name the hosts file gives keeps the query on this machine.
    std::ifstream hosts("/etc/hosts");
    bool listed = false;
    for (std::string line; std::getline(hosts, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string address;
        std::string name;
        listed = listed || (words >> address >> name && address == "127.0.0.1");
    }
    if (!listed) {
        GTEST_SKIP() << "the hosts file has no name for 127.0.0.1";
    }

    std::string direct;
    EXPECT_EQ(SystemReverseLookup(kLoopback, direct), 0);
    EXPECT_FALSE(direct.empty());

    GetnameinfoResolver resolver;
    const auto handle = resolver.Start(kLoopback);
    ASSERT_NE(handle, 0u);
    const auto answers = CollectUntil(resolver, handle);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (LookupAnswer{handle, 0, direct}));
}

}  // namespace
}  // namespace konnexa

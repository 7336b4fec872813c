#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/notification.h"
#include "platform/reverse_resolver.h"

namespace konnexa::testing {

// True when the notification is raised within the timeout.
inline bool WaitRaised(const Notification* notification, std::chrono::milliseconds timeout) {
    const Notification* const watched[] = {notification};
    return WaitForNotification(watched, timeout).has_value();
}

// Collects answers, waiting on the resolver's notification, until one for the handle `until`
// has arrived or the deadline passes.
inline std::vector<LookupAnswer> CollectUntil(
    ReverseResolver& resolver, std::uint32_t until,
    std::chrono::seconds deadlineAfter = std::chrono::seconds(60)) {
    std::vector<LookupAnswer> answers;
    const auto deadline = std::chrono::steady_clock::now() + deadlineAfter;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!WaitRaised(resolver.Notifier(), std::chrono::seconds(1))) {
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

}  // namespace konnexa::testing

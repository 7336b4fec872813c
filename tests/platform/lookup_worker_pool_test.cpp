#include "platform/lookup_worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "resolver_answers.h"

namespace konnexa {
namespace {

using namespace std::chrono_literals;

constexpr auto kDeadline = 60s;

// The codes of a made-up name service.
constexpr int kNoName = 101;
constexpr int kFailed = 102;
constexpr int kTryAgain = 103;

std::string FakeName(std::uint32_t address) {
    return "host-" + std::to_string(address);
}

// A lookup that holds every caller until the test opens it, and counts its callers.
class Gate {
public:
    int Lookup(std::uint32_t address, std::string& name) {
        std::unique_lock lock(mutex_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        name = FakeName(address);
        return 0;
    }

    ReverseLookup Function() {
        return [this](std::uint32_t address, std::string& name) { return Lookup(address, name); };
    }

    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

    bool WaitEntered(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kDeadline, [&] { return entered_ >= count; });
    }

    int Entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int entered_ = 0;
};

// Declared after the resolver, so that the gate opens before the resolver waits for its
// workers, whichever way the test leaves.
struct OpenOnExit {
    Gate& gate;
    ~OpenOnExit() { gate.Open(); }
};

using testing::CollectUntil;
using testing::WaitRaised;

// Collects answers until count of them have arrived or the deadline passes.
std::vector<LookupAnswer> CollectCount(ReverseResolver& resolver, std::size_t count) {
    std::vector<LookupAnswer> answers;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (answers.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (WaitRaised(resolver.Notifier(), 1s)) {
            for (auto& answer : resolver.TakeAnswers()) {
                answers.push_back(std::move(answer));
            }
        }
    }
    return answers;
}

std::vector<std::uint32_t> HandlesOf(const std::vector<LookupAnswer>& answers) {
    std::vector<std::uint32_t> handles;
    for (const auto& answer : answers) {
        handles.push_back(answer.handle);
    }
    return handles;
}

// The pool under test, answering with the made-up codes.
class Pool : public LookupWorkerPool {
public:
    explicit Pool(ReverseLookup lookup, std::size_t threadCount = kDefaultThreadCount,
                  std::size_t maxQueued = kDefaultMaxQueued)
        : LookupWorkerPool(std::move(lookup), {kNoName, kFailed}, threadCount, maxQueued) {}
};

// The process's threads where the system lists them (Linux); nothing elsewhere.
std::optional<std::size_t> ThreadCount() {
#ifdef _WIN32
    return std::nullopt;
#endif
    std::error_code error;
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task", error);
    if (error) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

TEST(LookupWorkerPool, AnswersThroughTheNotificationOldestFirst) {
    // One worker answers in the order of the requests; each address has its own outcome.
    const auto lookup = [](std::uint32_t address, std::string& name) -> int {
        switch (address) {
            case 1:
                name = "alpha.example";
                return 0;
            case 2:
                return kNoName;
            case 3:
                return 0;  // success without a name is no name
            case 4:
                throw std::runtime_error("broken lookup");
            default:
                name = "half-written";
                return kTryAgain;  // a name written on failure is not delivered
        }
    };
    Pool resolver(lookup, 1);
    ASSERT_TRUE(resolver.Notifier() != nullptr && resolver.Notifier()->Valid());
    EXPECT_TRUE(resolver.TakeAnswers().empty());

    std::vector<std::uint32_t> handles;
    for (std::uint32_t address = 1; address <= 5; ++address) {
        handles.push_back(resolver.Start(address));
        EXPECT_NE(handles.back(), 0u);
    }
    const auto answers = CollectUntil(resolver, handles.back());
    ASSERT_EQ(HandlesOf(answers), handles);
    EXPECT_EQ(answers[0], (LookupAnswer{handles[0], 0, "alpha.example"}));
    EXPECT_EQ(answers[1], (LookupAnswer{handles[1], kNoName, ""}));
    EXPECT_EQ(answers[2], (LookupAnswer{handles[2], kNoName, ""}));
    EXPECT_NE(answers[3].error, 0);
    EXPECT_EQ(answers[3].name, "");
    EXPECT_EQ(answers[4], (LookupAnswer{handles[4], kTryAgain, ""}));

    // Everything has been taken: the notification is no longer raised.
    EXPECT_FALSE(WaitRaised(resolver.Notifier(), 0ms));
    EXPECT_TRUE(resolver.TakeAnswers().empty());
}

TEST(LookupWorkerPool, CancelledRequestsAreNeverAnswered) {
    Gate gate;
    Pool resolver(gate.Function(), 1);
    OpenOnExit opener{gate};

    const auto inFlight = resolver.Start(10);
    ASSERT_TRUE(gate.WaitEntered(1));
    const auto queued = resolver.Start(11);
    const auto kept = resolver.Start(12);
    resolver.Cancel(queued);
    resolver.Cancel(inFlight);
    resolver.Cancel(0);       // never a handle
    resolver.Cancel(999999);  // not started
    const auto last = resolver.Start(13);
    gate.Open();

    // The single worker takes requests in order, so once the last answer is in, the cancelled
    // ones would have come before it.
    const auto answers = CollectUntil(resolver, last);
    EXPECT_EQ(HandlesOf(answers), (std::vector<std::uint32_t>{kept, last}));
    EXPECT_EQ(answers[0].name, FakeName(12));
    EXPECT_EQ(gate.Entered(), 3);  // the queued request was never looked up
}

TEST(LookupWorkerPool, CancelWithdrawsAnAnswerThatWaitsToBeTaken) {
    Pool resolver(
        [](std::uint32_t, std::string& name) {
            name = "waiting.example";
            return 0;
        },
        1);
    const auto withdrawn = resolver.Start(20);
    const auto kept = resolver.Start(21);
    ASSERT_TRUE(WaitRaised(resolver.Notifier(), kDeadline));
    resolver.Cancel(withdrawn);
    resolver.Cancel(withdrawn);  // twice is harmless

    auto answers = CollectUntil(resolver, kept);
    EXPECT_EQ(HandlesOf(answers), (std::vector<std::uint32_t>{kept}));
    resolver.Cancel(kept);  // already taken: ignored
    EXPECT_TRUE(resolver.TakeAnswers().empty());
}

TEST(LookupWorkerPool, RefusesRequestsBeyondTheQueueBound) {
    Gate gate;
    Pool resolver(gate.Function(), 1, 3);
    OpenOnExit opener{gate};

    const auto first = resolver.Start(1);
    ASSERT_TRUE(gate.WaitEntered(1));  // taken off the queue
    std::vector<std::uint32_t> queued{resolver.Start(2), resolver.Start(3), resolver.Start(4)};
    EXPECT_EQ(resolver.Start(5), 0u);
    resolver.Cancel(queued[1]);
    const auto later = resolver.Start(6);
    EXPECT_NE(later, 0u);
    EXPECT_EQ(std::set<std::uint32_t>({first, queued[0], queued[1], queued[2], later}).size(), 5u);

    gate.Open();
    const auto answers = CollectUntil(resolver, later);
    EXPECT_EQ(HandlesOf(answers), (std::vector<std::uint32_t>{first, queued[0], queued[2], later}));
}

TEST(LookupWorkerPool, AFloodUsesOnlyThePoolAndAnswersEachRequestOnce) {
    constexpr std::uint32_t kRequests = 10'000;
    constexpr std::size_t kThreads = 4;
    const auto threadsBefore = ThreadCount();
    Gate gate;
    Pool resolver(gate.Function(), kThreads);
    OpenOnExit opener{gate};

    // Every lookup is held at the gate, so all of these starts return without any answer.
    std::vector<std::uint32_t> handles;
    for (std::uint32_t i = 0; i < kRequests; ++i) {
        handles.push_back(resolver.Start(0x0A000000 + i));
    }
    ASSERT_TRUE(gate.WaitEntered(kThreads));
    const auto threadsDuring = ThreadCount();
    if (threadsBefore && threadsDuring) {
        EXPECT_GT(*threadsDuring, *threadsBefore);
        EXPECT_LE(*threadsDuring, *threadsBefore + kThreads);
    }
    EXPECT_EQ(std::set<std::uint32_t>(handles.begin(), handles.end()).size(), kRequests);
    EXPECT_EQ(std::count(handles.begin(), handles.end(), 0u), 0);

    // Withdraw every seventh, among them some of those under way.
    std::map<std::uint32_t, std::uint32_t> expected;  // handle -> address
    for (std::uint32_t i = 0; i < kRequests; ++i) {
        if (i % 7 == 0) {
            resolver.Cancel(handles[i]);
        } else {
            expected[handles[i]] = 0x0A000000 + i;
        }
    }
    gate.Open();

    auto answers = CollectCount(resolver, expected.size());
    ASSERT_EQ(answers.size(), expected.size());
    std::set<std::uint32_t> seen;
    for (const auto& answer : answers) {
        ASSERT_TRUE(expected.count(answer.handle)) << answer.handle;
        EXPECT_TRUE(seen.insert(answer.handle).second) << "answered twice: " << answer.handle;
        EXPECT_EQ(answer.error, 0);
        EXPECT_EQ(answer.name, FakeName(expected[answer.handle]));
    }
    // Nothing else follows.
    EXPECT_FALSE(WaitRaised(resolver.Notifier(), 200ms));
    if (const auto threadsAfter = ThreadCount(); threadsBefore && threadsAfter) {
        EXPECT_LE(*threadsAfter, *threadsBefore + kThreads);
    }
}

TEST(LookupWorkerPool, DestructionLeavesTheQueueUnresolved) {
    constexpr int kRequests = 10'000;
    constexpr int kThreads = 2;
    Gate gate;
    std::atomic<int> lookups = 0;
    std::thread opener;
    {
        Pool resolver(
            [&](std::uint32_t address, std::string& name) {
                ++lookups;
                const int result = gate.Lookup(address, name);
                std::this_thread::sleep_for(1ms);
                return result;
            },
            kThreads);
        // No early return here: the gate must open for the destructor to finish.
        for (int i = 0; i < kRequests; ++i) {
            EXPECT_NE(resolver.Start(static_cast<std::uint32_t>(i + 1)), 0u);
        }
        EXPECT_TRUE(gate.WaitEntered(kThreads));
        // The workers under way are let go while the resolver is being destroyed.
        opener = std::thread([&gate] {
            std::this_thread::sleep_for(100ms);
            gate.Open();
        });
    }
    opener.join();
    // Resolving the queue would have taken every one of the requests.
    EXPECT_LT(lookups.load(), kRequests / 10);
}

TEST(LookupWorkerPool, StartsNoThreadBeforeTheFirstRequest) {
    const auto threadsBefore = ThreadCount();
    if (!threadsBefore) {
        GTEST_SKIP() << "the system does not list the process's threads";
    }
    Pool resolver([](std::uint32_t, std::string&) { return 0; });
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST(LookupWorkerPool, Ipv6LookupsGoToTheirOwnFunctionOnceOneIsSet) {
    LookupWorkerPool pool(
        [](std::uint32_t address, std::string& name) {
            name = FakeName(address);
            return 0;
        },
        {kNoName, kFailed});
    Ipv6Address address;
    address.bytes[0] = 0xFE;
    address.bytes[1] = 0x80;
    address.bytes[15] = 1;
    address.scopeId = 2;
    // Without an IPv6 lookup the request is refused, so that the row keeps its number.
    EXPECT_EQ(pool.StartIpv6(address), 0u);

    std::vector<Ipv6Address> asked;
    std::mutex askedMutex;
    pool.SetIpv6Lookup([&](const Ipv6Address& wanted, std::string& name) {
        std::lock_guard lock(askedMutex);
        asked.push_back(wanted);
        if (wanted.scopeId == 0) {
            return kNoName;
        }
        name = "drucker%" + std::to_string(wanted.scopeId);
        return 0;
    });
    const std::uint32_t v4 = pool.Start(7);
    const std::uint32_t v6 = pool.StartIpv6(address);
    Ipv6Address unnamed = address;
    unnamed.scopeId = 0;
    const std::uint32_t none = pool.StartIpv6(unnamed);
    ASSERT_NE(v4, 0u);
    ASSERT_NE(v6, 0u);
    ASSERT_NE(none, 0u);
    EXPECT_EQ(std::set<std::uint32_t>({v4, v6, none}).size(), 3u) << "one series of handles";

    std::map<std::uint32_t, LookupAnswer> answers;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (answers.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        testing::WaitRaised(pool.Notifier(), 1s);
        for (const LookupAnswer& answer : pool.TakeAnswers()) {
            answers[answer.handle] = answer;
        }
    }
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[v4], (LookupAnswer{v4, 0, FakeName(7)}));
    EXPECT_EQ(answers[v6], (LookupAnswer{v6, 0, "drucker%2"}));
    EXPECT_EQ(answers[none], (LookupAnswer{none, kNoName, ""}));
    std::lock_guard lock(askedMutex);
    EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
}  // namespace konnexa

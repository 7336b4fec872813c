#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/instance_lock.h"

namespace konnexa {
namespace {

using Outcome = InstanceLockAttempt::Outcome;

// A private runtime folder of the test's own, named for the lock through the environment.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/instance-lock-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        saved_ = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }

    void TearDown() override {
        if (saved_) {
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        std::filesystem::remove_all(folder_);
    }

    std::string LockFile() const { return folder_ + "/Konnexa.lock"; }

    // Runs `step` in a child process that holds the lock, and waits for the child to end.
    static void InChildHoldingTheLock(void (*step)(), int& status) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const InstanceLockAttempt attempt = TryInstanceLock("Konnexa");
            if (attempt.outcome != Outcome::Acquired) {
                ::_exit(3);
            }
            step();
            ::_exit(0);
        }
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }

    std::string folder_;
    std::optional<std::string> saved_;
};

TEST_F(InstanceLockTest, OneHolderAtATime) {
    InstanceLockAttempt first = TryInstanceLock("Konnexa");
    ASSERT_EQ(first.outcome, Outcome::Acquired) << first.problem;
    EXPECT_EQ(first.folder, folder_);
    EXPECT_TRUE(std::filesystem::is_regular_file(LockFile()));

    const InstanceLockAttempt second = TryInstanceLock("Konnexa");
    EXPECT_EQ(second.outcome, Outcome::Held);
    EXPECT_EQ(second.folder, folder_);
    EXPECT_EQ(second.lock, nullptr);

    // Letting go removes the file, and the next start gets the lock.
    first.lock->Release();
    EXPECT_FALSE(std::filesystem::exists(LockFile()));
    const InstanceLockAttempt third = TryInstanceLock("Konnexa");
    EXPECT_EQ(third.outcome, Outcome::Acquired) << third.problem;
}

// A holder killed without any clean-up leaves its file, but never its lock.
TEST_F(InstanceLockTest, KilledHolderLeavesNoLock) {
    int status = 0;
    InChildHoldingTheLock([] { ::raise(SIGKILL); }, status);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not get the lock";
    ASSERT_TRUE(std::filesystem::exists(LockFile()));
    const InstanceLockAttempt attempt = TryInstanceLock("Konnexa");
    EXPECT_EQ(attempt.outcome, Outcome::Acquired) << attempt.problem;
}

// A program started by the holder (a browser, the file manager) does not keep the lock once
// the holder is gone.
TEST_F(InstanceLockTest, StartedProgramsDoNotInheritTheLock) {
    InstanceLockAttempt holder = TryInstanceLock("Konnexa");
    ASSERT_EQ(holder.outcome, Outcome::Acquired) << holder.problem;
    const pid_t started = ::fork();
    ASSERT_GE(started, 0);
    if (started == 0) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::usleep(100'000);  // the exec has happened
    holder.lock.reset();
    const InstanceLockAttempt next = TryInstanceLock("Konnexa");
    EXPECT_EQ(next.outcome, Outcome::Acquired) << next.problem;
    ::kill(started, SIGKILL);
    ::waitpid(started, nullptr, 0);
}

}  // namespace
}  // namespace konnexa

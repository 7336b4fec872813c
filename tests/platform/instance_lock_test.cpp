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
#include <utility>
#include <vector>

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

// A lock beside a file of the user's: the folder is made when missing, the holder's record is
// read by the others, and a folder others may write to or a lock file not the user's is refused.
TEST_F(InstanceLockTest, ALockInAFolderOfTheUsersOwnCarriesItsHoldersRecord) {
    const std::string settings = folder_ + "/config/konnexa";
    InstanceLockAttempt first = TryInstanceLockIn(settings, "konnexa.ini");
    ASSERT_EQ(first.outcome, Outcome::Acquired) << first.problem;
    EXPECT_TRUE(std::filesystem::is_regular_file(settings + "/konnexa.ini.lock"));
    EXPECT_EQ(ReadInstanceLockRecord(settings, "konnexa.ini", 100), "");
    ASSERT_TRUE(first.lock->Record("/run/user/socket\n"));
    ASSERT_TRUE(first.lock->Record("/run/other\n"));  // in place of the first record
    EXPECT_EQ(ReadInstanceLockRecord(settings, "konnexa.ini", 100), "/run/other\n");
    EXPECT_EQ(ReadInstanceLockRecord(settings, "konnexa.ini", 4), "/run");
    EXPECT_EQ(TryInstanceLockIn(settings, "konnexa.ini").outcome, Outcome::Held);
    first.lock->Release();
    EXPECT_EQ(ReadInstanceLockRecord(settings, "konnexa.ini", 100), "");

    // Others may write to the folder: they could replace the lock.
    ASSERT_EQ(::chmod(settings.c_str(), 0777), 0);
    const InstanceLockAttempt open = TryInstanceLockIn(settings, "konnexa.ini");
    EXPECT_EQ(open.outcome, Outcome::Unavailable);
    EXPECT_NE(open.problem.find(settings), std::string::npos) << open.problem;
    ASSERT_EQ(::chmod(settings.c_str(), 0755), 0);

    // A link in the lock's place is not followed, and its target is not read.
    std::filesystem::create_symlink(folder_ + "/elsewhere", settings + "/konnexa.ini.lock");
    EXPECT_EQ(ReadInstanceLockRecord(settings, "konnexa.ini", 100), "");
    EXPECT_EQ(TryInstanceLockIn(settings, "konnexa.ini").outcome, Outcome::Unavailable);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/elsewhere"));

    // A relative folder is no place for it.
    EXPECT_EQ(TryInstanceLockIn("config/konnexa", "konnexa.ini").outcome, Outcome::Unavailable);
}

// Sets environment variables for as long as it lives; an empty value removes the variable.
class EnvironmentFor {
public:
    explicit EnvironmentFor(std::vector<std::pair<std::string, std::string>> values) {
        for (auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_.emplace_back(name,
                                old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            Set(name, value.empty() ? std::nullopt : std::optional<std::string>(value));
        }
    }
    ~EnvironmentFor() {
        for (const auto& [name, value] : saved_) {
            Set(name, value);
        }
    }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;

private:
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Without a runtime folder, another user who made the temporary folder's name first cannot
// switch the guard off: the lock goes to a folder in the user's own cache.
TEST(InstanceLockFallback, ASquattedTemporaryFolderLeadsToTheUsersCache) {
    char pattern[] = "/tmp/instance-lock-fallback-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string temporary = root + "/tmp";
    const std::string squatted = temporary + "/konnexa-" + std::to_string(::geteuid());
    std::filesystem::create_directories(squatted);
    ASSERT_EQ(::chmod(squatted.c_str(), 0777), 0);  // as another user's folder would be

    const struct {
        const char* name;
        std::string cacheHome;  // XDG_CACHE_HOME, or empty for none
        std::string home;
        std::string expectedFolder;
    } cases[] = {
        {"cache folder named", root + "/cache", root + "/home1", root + "/cache/konnexa"},
        {"home folder only", "", root + "/home2", root + "/home2/.cache/konnexa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvironmentFor environment({{"XDG_RUNTIME_DIR", ""},
                                          {"TMPDIR", temporary},
                                          {"XDG_CACHE_HOME", c.cacheHome},
                                          {"HOME", c.home}});
        InstanceLockAttempt first = TryInstanceLock("Konnexa");
        ASSERT_EQ(first.outcome, Outcome::Acquired) << first.problem;
        EXPECT_EQ(first.folder, c.expectedFolder);
        struct stat status {};
        ASSERT_EQ(::stat(c.expectedFolder.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_TRUE(std::filesystem::is_empty(squatted)) << "nothing in the squatted folder";

        const InstanceLockAttempt second = TryInstanceLock("Konnexa");
        EXPECT_EQ(second.outcome, Outcome::Held) << second.problem;
    }

    // A cache folder open to others is refused too; only then does the program run unguarded.
    const std::string openCache = root + "/open-cache";
    std::filesystem::create_directories(openCache + "/konnexa");
    ASSERT_EQ(::chmod((openCache + "/konnexa").c_str(), 0777), 0);
    {
        const EnvironmentFor environment({{"XDG_RUNTIME_DIR", ""},
                                          {"TMPDIR", temporary},
                                          {"XDG_CACHE_HOME", openCache},
                                          {"HOME", root}});
        const InstanceLockAttempt attempt = TryInstanceLock("Konnexa");
        EXPECT_EQ(attempt.outcome, Outcome::Unavailable);
        EXPECT_NE(attempt.problem.find(squatted), std::string::npos) << attempt.problem;
        EXPECT_NE(attempt.problem.find(openCache + "/konnexa"), std::string::npos)
            << attempt.problem;
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace konnexa

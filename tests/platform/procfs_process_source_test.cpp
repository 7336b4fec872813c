/*
 * Tests ProcfsProcessSource::ProcessImageOf, which maps a process id to its program's file name
 * and full path, or to nullopt. The first tests read the real /proc for this process and for
 * children started through Child, which kills and reaps them when it goes out of scope.
 * FakeProcTree instead builds a proc folder under a temporary root and passes that root to the
 * constructor, so odd entries can be made by hand. From the expectations: a readable exe link
 * gives both name and path, a comm file alone gives the name with an empty path, and having
 * neither gives nullopt.
 */
#include "platform/linux/procfs_process_source.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

extern char** environ;

namespace konnexa {
namespace {

namespace fs = std::filesystem;

// A child process that is killed and reaped when the test leaves.
class Child {
public:
    // The arguments are taken by value so that data() yields non-const char pointers into strings
    // that live until posix_spawn returns. argv[0] is both the program and its first argument, and
    // posix_spawn does no PATH search, so callers pass absolute paths.
    explicit Child(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        // posix_spawn returns once the child has executed the program.
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            // A pid of 0 marks a failed spawn: tests assert Pid() > 0, and the destructor then
            // skips kill and waitpid.
            pid_ = 0;
        }
    }
    // The destructor also reaps a child that WaitEnded already saw end, because WNOWAIT left it
    // unreaped.
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Copying is removed so that two objects can never kill and reap the same pid.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return pid_; }

    // Waits until the child has ended, leaving it a zombie that is not yet reaped.
    bool WaitEnded() const {
        siginfo_t info{};
        // Without WNOWAIT this call would reap the child, and /proc/<pid> would vanish before the
        // test reads it.
        return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) == 0;
    }

private:
    pid_t pid_ = 0;
};

// A name in the temporary folder that no other running test program uses.
fs::path TempPath(const std::string& name) {
    // The pid suffix keeps test programs that run at the same time from sharing a path.
    return fs::path(::testing::TempDir()) / (name + "-" + std::to_string(getpid()));
}

std::uint32_t PidMax() {
    std::ifstream file("/proc/sys/kernel/pid_max");
    // This value is kept when the file cannot be opened, because extraction from a stream that is
    // not open leaves it untouched.
    std::uint32_t pidMax = 4'194'304;  // the kernel's upper limit
    file >> pidMax;
    return pidMax;
}

TEST(ProcfsProcessSource, GivesThisProcessItsExecutable) {
    ProcfsProcessSource processes;
    const auto image = processes.ProcessImageOf(static_cast<std::uint32_t>(getpid()));
    ASSERT_TRUE(image.has_value());
    const auto exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(image->fullPath, exe.string());
    EXPECT_EQ(image->fileName, exe.filename().string());
}

TEST(ProcfsProcessSource, GivesAChildItsProgramsRealPath) {
    Child child({"/bin/sleep", "60"});
    ASSERT_GT(child.Pid(), 0);
    ProcfsProcessSource processes;
    const auto image = processes.ProcessImageOf(static_cast<std::uint32_t>(child.Pid()));
    ASSERT_TRUE(image.has_value());
    // canonical resolves /bin if it is itself a link, matching the resolved path that the exe link
    // holds.
    EXPECT_EQ(image->fullPath, fs::canonical("/bin/sleep").string());
    EXPECT_EQ(image->fileName, "sleep");
}

TEST(ProcfsProcessSource, GivesOnlyTheNameOfAnEndedProcess) {
    // A zombie has no executable any more, but /proc still knows its name.
    Child child({"/bin/true"});
    ASSERT_GT(child.Pid(), 0);
    ASSERT_TRUE(child.WaitEnded());
    ProcfsProcessSource processes;
    // The expected value is {fileName, fullPath}: the name comes from comm and the path is empty.
    EXPECT_EQ(processes.ProcessImageOf(static_cast<std::uint32_t>(child.Pid())),
              (ProcessImage{"true", ""}));
}

TEST(ProcfsProcessSource, DropsTheDeletedMarkOfARemovedExecutable) {
    const auto copy = TempPath("konnexa-sleep-copy");
    // A private copy can be removed without touching the system binary; once removed, the kernel
    // shows the exe link as the old path followed by " (deleted)".
    fs::copy_file("/bin/sleep", copy, fs::copy_options::overwrite_existing);
    Child child({copy.string(), "60"});
    // The expected name is the copy's whole file name, longer than the 15 characters the kernel
    // keeps in comm, so the name must come from the link.
    fs::remove(copy);
    ASSERT_GT(child.Pid(), 0);

    ProcfsProcessSource processes;
    EXPECT_EQ(processes.ProcessImageOf(static_cast<std::uint32_t>(child.Pid())),
              (ProcessImage{copy.filename().string(), copy.string()}));
}

TEST(ProcfsProcessSource, GivesNothingForPidsWithoutAProcess) {
    ProcfsProcessSource processes;
    EXPECT_EQ(processes.ProcessImageOf(0), std::nullopt);
    EXPECT_EQ(processes.ProcessImageOf(PidMax() + 1), std::nullopt);
    EXPECT_EQ(processes.ProcessImageOf(std::numeric_limits<std::uint32_t>::max()), std::nullopt);
}

class FakeProcTree : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = TempPath("konnexa-fake-root");
        // This clears what a crashed earlier run with the same pid may have left.
        fs::remove_all(root_);
        fs::create_directories(root_ / "proc");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Calling this again for a pid returns the existing folder, so it can be used both to create
    // files and to refer to them.
    fs::path Process(int pid) {
        const auto folder = root_ / "proc" / std::to_string(pid);
        fs::create_directories(folder);
        return folder;
    }
    static void Write(const fs::path& path, const std::string& text) {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before it is read.
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path root_;
};

TEST_F(FakeProcTree, ReadsTheExecutableLinkOrElseTheName) {
    Write(Process(42) / "comm", "fake-daemon\n");
    // The link dangles on purpose. The expected path loses the mark, and the name comes from the
    // link, not from comm.
    fs::create_symlink("/opt/tool/bin/gone (deleted)", Process(43) / "exe");
    Write(Process(43) / "comm", "gone\n");
    // A file whose name really ends in the mark keeps it.
    Write(root_ / "tool (deleted)", "");
    // This link points to a file that exists, and the expected name and path keep the mark.
    fs::create_symlink(root_ / "tool (deleted)", Process(44) / "exe");
    Process(45);                                          // neither link nor name
    // The expected name is 256 characters long, so the read stops there.
    Write(Process(46) / "comm", std::string(1000, 'x'));  // strange: cut, not read whole
    Write(Process(47) / "comm", "");
    // pid 0 has a comm file, yet it is expected to give nullopt.
    Write(Process(0) / "comm", "swapper\n");

    ProcfsProcessSource processes(root_);
    EXPECT_EQ(processes.ProcessImageOf(42), (ProcessImage{"fake-daemon", ""}));
    EXPECT_EQ(processes.ProcessImageOf(43), (ProcessImage{"gone", "/opt/tool/bin/gone"}));
    EXPECT_EQ(processes.ProcessImageOf(44),
              (ProcessImage{"tool (deleted)", (root_ / "tool (deleted)").string()}));
    EXPECT_EQ(processes.ProcessImageOf(45), std::nullopt);
    EXPECT_EQ(processes.ProcessImageOf(46), (ProcessImage{std::string(256, 'x'), ""}));
    EXPECT_EQ(processes.ProcessImageOf(47), (ProcessImage{"", ""}));
    EXPECT_EQ(processes.ProcessImageOf(0), std::nullopt);
    EXPECT_EQ(processes.ProcessImageOf(48), std::nullopt);
}

}  // namespace
}  // namespace konnexa

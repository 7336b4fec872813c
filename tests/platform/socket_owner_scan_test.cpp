/*
 * Tests ScanSocketOwners, which walks a proc folder and returns one (inode, pid) pair for each fd
 * link of the form socket:[n], and SocketOwnerIndex, which keeps those pairs and answers
 * FindOwners for a list of inodes. FakeProc builds a made-up proc in a temporary folder. The scan
 * tests run with 1, 2 and 8 as the second argument. The index tests count walks with ScanCount,
 * and show that a walk happens only for an inode the last walk did not cover, that each walk
 * decides every socket anew, and that a shared socket goes to the lowest pid.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loopback_sockets.h"
#include "platform/linux/proc_socket_owners.h"
#include "platform/linux/socket_owner_index.h"

namespace konnexa {
namespace {

namespace fs = std::filesystem;

// A made-up /proc: numbered process folders whose fd folders hold links.
class FakeProc {
public:
    std::string Path() const { return (fs::path(dir_.Path()) / "proc").string(); }

    // Missing folders are created. A symlink may name any string, so fake socket:[n] targets need
    // nothing to exist.
    void Link(const std::string& pid, const std::string& fd, const std::string& target) {
        const fs::path fdDir = fs::path(Path()) / pid / "fd";
        fs::create_directories(fdDir);
        fs::create_symlink(target, fdDir / fd);
    }
    void Unlink(const std::string& pid, const std::string& fd) {
        fs::remove(fs::path(Path()) / pid / "fd" / fd);
    }
    // Removing the whole process folder models a process that has ended.
    void EndProcess(const std::string& pid) { fs::remove_all(fs::path(Path()) / pid); }
    fs::path Entry(const std::string& relative) const { return fs::path(Path()) / relative; }

private:
    testing::TempDir dir_;
};

// The order of the scan results is not fixed, so results are sorted by inode and then pid, the
// order in which the expected lists are written.
std::vector<SocketOwner> Sorted(std::vector<SocketOwner> owners) {
    std::sort(owners.begin(), owners.end(), [](const SocketOwner& a, const SocketOwner& b) {
        return std::pair(a.inode, a.pid) < std::pair(b.inode, b.pid);
    });
    return owners;
}

class ScanSocketOwnersTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(ScanSocketOwnersTest, FindsEverySocketLinkAndPassesOverOddEntries) {
    FakeProc proc;
    proc.Link("100", "0", "/dev/null");
    proc.Link("100", "3", "socket:[123]");
    proc.Link("100", "4", "socket:[456]");
    proc.Link("100", "9", "pipe:[777]");
    proc.Link("200", "5", "socket:[123]");  // shared with 100
    proc.Link("200", "6", "anon_inode:[eventfd]");
    // Links that only look like sockets.
    proc.Link("300", "1", "socket:[]");
    proc.Link("300", "2", "socket:[12x]");
    proc.Link("300", "3", "socket:123");
    // 23 digits exceed the 20 digits of the largest 64-bit value, so this link is dropped rather
    // than wrapped.
    proc.Link("300", "4", "socket:[99999999999999999999999]");
    proc.Link("300", "5", "socket:[" + std::string(80, '7') + "]");
    proc.Link("300", "6", "[socket:[5]]");
    proc.Link("300", "7", "socket:[-5]");
    proc.Link("300", "8", "socket:[789]");
    // Entries that are no process or whose descriptors cannot be listed.
    proc.Link("self", "1", "socket:[999]");
    proc.Link("12ab", "1", "socket:[999]");
    proc.Link("99999999999", "1", "socket:[999]");
    fs::create_directories(proc.Entry("400"));  // no fd folder
    std::ofstream(proc.Entry("401")) << "a file, not a process";
    fs::create_directories(proc.Entry("402"));
    std::ofstream(proc.Entry("402/fd")) << "a file, not a folder";
    // A plain file among the fd entries is skipped, while the other links of process 100 still
    // count.
    std::ofstream(proc.Entry("100/fd/12")) << "a file, not a link";

    const std::vector<SocketOwner> expected = {
        {123, 100},
        {123, 200},
        {456, 100},
        {789, 300},
    };
    // Inode 123 appears once for each of its two holders, and only 789 survives from process 300's
    // look-alikes.
    EXPECT_EQ(Sorted(ScanSocketOwners(proc.Path(), GetParam())), expected);
}

TEST_P(ScanSocketOwnersTest, MissingProcFolderFindsNothing) {
    const testing::TempDir dir;
    EXPECT_TRUE(ScanSocketOwners(dir.Path() + "/absent", GetParam()).empty());
}

// On the real /proc, descriptors are asked for by number until all are found; a descriptor far
// beyond the others must still be found.
TEST_P(ScanSocketOwnersTest, FindsThisProcessesSocketsInTheRealProc) {
    const OwnedFd low = testing::BindUdp(testing::kLoopback1);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // With a soft limit of 1024 this gives 1000, and with 256 it gives 255. The assert keeps the
    // number far beyond the low descriptors, so the scan must not stop early.
    const int highNumber = static_cast<int>(std::min<rlim_t>(limit.rlim_cur - 1, 1000));
    ASSERT_GT(highNumber, 200);
    // The temporary socket from BindUdp is closed at the end of this statement, leaving highNumber
    // as the only descriptor for that socket.
    const OwnedFd high(::dup3(testing::BindUdp(testing::kLoopback1).Get(), highNumber, O_CLOEXEC));
    ASSERT_TRUE(high.Valid());

    // A socket's fstat inode is the n that appears in its socket:[n] link.
    const auto inodeOf = [](int fd) {
        struct stat info {};
        EXPECT_EQ(::fstat(fd, &info), 0);
        return static_cast<std::uint64_t>(info.st_ino);
    };
    const auto pid = static_cast<std::uint32_t>(::getpid());
    const std::vector<SocketOwner> owners = ScanSocketOwners("/proc", GetParam());
    for (const SocketOwner wanted :
         {SocketOwner{inodeOf(low.Get()), pid}, SocketOwner{inodeOf(high.Get()), pid}}) {
        EXPECT_EQ(std::count(owners.begin(), owners.end(), wanted), 1) << wanted.inode;
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ScanSocketOwnersTest, ::testing::Values(1u, 2u, 8u));

std::vector<std::uint32_t> Owners(SocketOwnerIndex& index,
                                  const std::vector<std::uint64_t>& inodes) {
    // The fill value is no expected pid, so any slot that FindOwners leaves unwritten fails the
    // comparison. Answers line up with the inodes by index.
    std::vector<std::uint32_t> pids(inodes.size(), 0xDEADu);
    index.FindOwners(inodes, pids);
    return pids;
}

using Pids = std::vector<std::uint32_t>;

TEST(SocketOwnerIndex, SharedSocketGoesToTheLowestPid) {
    FakeProc proc;
    proc.Link("300", "3", "socket:[123]");
    proc.Link("100", "7", "socket:[123]");
    proc.Link("200", "4", "socket:[123]");
    SocketOwnerIndex index(proc.Path());
    // Owner 100 wins although its link was made second. Inode 0 is answered 0.
    EXPECT_EQ(Owners(index, {123, 0}), (Pids{100, 0}));
}

TEST(SocketOwnerIndex, WalksProcOnlyForSocketsItDoesNotKnow) {
    FakeProc proc;
    proc.Link("100", "3", "socket:[123]");
    proc.Link("100", "4", "socket:[456]");
    SocketOwnerIndex index(proc.Path(), 1);

    EXPECT_EQ(Owners(index, {123, 456, 0}), (Pids{100, 100, 0}));
    // Both inodes were unknown, yet one walk answered them together.
    EXPECT_EQ(index.ScanCount(), 1u);
    EXPECT_EQ(Owners(index, {456, 123}), (Pids{100, 100}));
    // Inode 0 and an empty list are answered without a walk.
    EXPECT_EQ(Owners(index, {0, 0}), (Pids{0, 0}));
    EXPECT_EQ(Owners(index, {}), Pids{});
    EXPECT_EQ(index.ScanCount(), 1u);

    // A new socket: one walk, which also drops what has gone.
    proc.Link("200", "5", "socket:[789]");
    proc.Unlink("100", "4");
    // The unknown 789 causes a walk, and that same walk notices that 456 is gone.
    EXPECT_EQ(Owners(index, {123, 789}), (Pids{100, 200}));
    EXPECT_EQ(index.ScanCount(), 2u);
    EXPECT_EQ(Owners(index, {123, 789}), (Pids{100, 200}));
    EXPECT_EQ(index.ScanCount(), 2u);
}

TEST(SocketOwnerIndex, SocketWithoutVisibleOwnerIsNotLookedForAgain) {
    FakeProc proc;
    proc.Link("100", "3", "socket:[123]");
    SocketOwnerIndex index(proc.Path(), 1);

    // The walk did not find 555, which is now remembered as unowned, so the repeats below cause no
    // walk.
    EXPECT_EQ(Owners(index, {123, 555}), (Pids{100, 0}));
    EXPECT_EQ(Owners(index, {123, 555}), (Pids{100, 0}));
    EXPECT_EQ(Owners(index, {555}), (Pids{0}));
    EXPECT_EQ(index.ScanCount(), 1u);
}

TEST(SocketOwnerIndex, EveryWalkDecidesEverySocketAnew) {
    FakeProc proc;
    proc.Link("100", "3", "socket:[123]");
    SocketOwnerIndex index(proc.Path(), 1);
    EXPECT_EQ(Owners(index, {123, 555}), (Pids{100, 0}));

    // The unowned socket is passed on to a process, and the first holds a new one.
    proc.Link("200", "4", "socket:[555]");
    proc.Unlink("100", "3");
    proc.Link("100", "5", "socket:[777]");
    // 777 is unknown and causes a walk. That walk moves 555 from unowned to 200 and 123 from 100
    // to unowned.
    EXPECT_EQ(Owners(index, {123, 555, 777}), (Pids{0, 200, 100}));
    EXPECT_EQ(index.ScanCount(), 2u);
}

// If only the latest call's unowned inodes were remembered, alternating {123,555} and {666} would
// walk each time.
TEST(SocketOwnerIndex, UnownedSocketsOfTwoTablesDoNotCauseWalksInTurn) {
    FakeProc proc;
    proc.Link("100", "3", "socket:[123]");
    SocketOwnerIndex index(proc.Path(), 1);
    // Reads of the TCP and the UDP table take turns, each with a socket nobody holds.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Owners(index, {123, 555}), (Pids{100, 0}));
        EXPECT_EQ(Owners(index, {666}), (Pids{0}));
    }
    // How many walks the first rounds take is left open; only that the count stops growing is
    // checked.
    const std::uint64_t settled = index.ScanCount();
    for (int round = 0; round < 3; ++round) {
        Owners(index, {123, 555});
        Owners(index, {666});
    }
    EXPECT_EQ(index.ScanCount(), settled);
}

TEST(SocketOwnerIndex, UnownedSocketsOfFourTablesDoNotCauseWalksInTurn) {
    FakeProc proc;
    proc.Link("100", "3", "socket:[123]");
    SocketOwnerIndex index(proc.Path(), 1);
    // TCP and UDP of both address families, each table with a socket nobody holds.
    const std::vector<std::vector<std::uint64_t>> tables = {{123, 555}, {666}, {777}, {888}};
    for (int round = 0; round < 3; ++round) {
        for (const auto& table : tables) {
            Owners(index, table);
        }
    }
    const std::uint64_t settled = index.ScanCount();
    for (int round = 0; round < 3; ++round) {
        for (const auto& table : tables) {
            // The last inode of each table is its unowned one.
            EXPECT_EQ(Owners(index, table).back(), 0u);
        }
    }
    EXPECT_EQ(index.ScanCount(), settled);
}

TEST(SocketOwnerIndex, SocketOfAnEndedOwnerGoesToTheProcessStillHoldingIt) {
    FakeProc proc;
    proc.Link("100", "3", "socket:[123]");
    proc.Link("100", "4", "socket:[456]");
    SocketOwnerIndex index(proc.Path(), 1);
    EXPECT_EQ(Owners(index, {123, 456}), (Pids{100, 100}));

    proc.EndProcess("100");
    proc.Link("300", "9", "socket:[456]");  // inherited by a child that lives on
    // 456 was known, but its recorded owner's folder is gone, and the answer comes from a second
    // walk.
    EXPECT_EQ(Owners(index, {456}), (Pids{300}));
    EXPECT_EQ(index.ScanCount(), 2u);
}

TEST(SocketOwnerIndex, MissingProcFolderLeavesEverySocketUnowned) {
    const testing::TempDir dir;
    SocketOwnerIndex index(dir.Path() + "/absent");
    EXPECT_EQ(Owners(index, {123, 0, 456}), (Pids{0, 0, 0}));
    EXPECT_EQ(Owners(index, {123, 0, 456}), (Pids{0, 0, 0}));
}

TEST(SocketOwnerIndex, KeepsUpWithManySockets) {
    FakeProc proc;
    std::vector<std::uint64_t> inodes;
    Pids expected;
    for (int i = 0; i < 3000; ++i) {
        // pids cycle through 1000 to 1006. For example, i = 10 gives pid 1003 and inode 50010.
        const int pid = 1000 + i % 7;
        proc.Link(std::to_string(pid), std::to_string(i),
                  "socket:[" + std::to_string(50000 + i) + "]");
        inodes.push_back(50000 + i);
        expected.push_back(static_cast<std::uint32_t>(pid));
    }
    SocketOwnerIndex index(proc.Path(), 2);
    EXPECT_EQ(Owners(index, inodes), expected);
    // After reversing, the answers must still follow the order of the input, and no new walk is
    // allowed.
    std::reverse(inodes.begin(), inodes.end());
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(Owners(index, inodes), expected);
    EXPECT_EQ(index.ScanCount(), 1u);
}

}  // namespace
}  // namespace konnexa

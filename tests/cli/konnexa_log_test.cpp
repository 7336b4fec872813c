// konnexa-log end to end: the real program on loopback sockets this test opens. Where the test
// may make a network namespace of its own (as root), the program sees only these sockets, so
// the list's contents and running numbers are exact.

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "parsed_records.h"
#include "peer_client.h"
#include "usage/sqlite_database.h"
#include "usage/usage_delta.h"
#include "usage/usage_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Passed to every spawn, so children inherit this process's environment, including the variables
// that KonnexaLogUsage::Set changes.
extern char** environ;

namespace konnexa {
namespace {

using namespace std::chrono_literals;

// KONNEXA_BIN_DIR comes from the build, so every test runs the freshly built program.
const std::string kProgram = std::string(KONNEXA_BIN_DIR) + "/konnexa-log";

// Owns one descriptor and closes it on destruction. A move leaves the source at -1. Move
// assignment swaps, so the descriptor held before is closed when the moved-from object dies, for
// example the temporary `Fd()` in Reset.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// A child process with its standard output and error in pipes.
class Child {
public:
    explicit Child(const std::vector<std::string>& arguments) {
        int outPipe[2];
        int errPipe[2];
        // Both pipes are close-on-exec. Only the copies that dup2 makes at descriptors 1 and 2
        // lose that flag, so they alone survive into the program.
        if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
        std::vector<char*> argv;
        // argv[0] is the program's own path, followed by the given arguments and a terminating
        // null.
        argv.push_back(const_cast<char*>(kProgram.c_str()));
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, kProgram.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("spawn " + kProgram);
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write ends, so Drain sees end of file once the child's copies are
        // closed.
        close(outPipe[1]);
        close(errPipe[1]);
        out_ = Fd(outPipe[0]);
        err_ = Fd(errPipe[0]);
    }

    // Kills and reaps only a child that Wait never collected, so no process outlives a failed
    // test.
    ~Child() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t Pid() const { return pid_; }

    // Reads both pipes until the child ends (or the deadline passes) and returns its status.
    int Wait(std::chrono::seconds deadline = 120s) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        bool outOpen = true;
        bool errOpen = true;
        while ((outOpen || errOpen) && std::chrono::steady_clock::now() < end) {
            pollfd fds[2] = {{outOpen ? out_.get() : -1, POLLIN, 0},
                             {errOpen ? err_.get() : -1, POLLIN, 0}};
            poll(fds, 2, 200);
            outOpen = outOpen && Drain(fds[0], out_.get(), stdout_);
            errOpen = errOpen && Drain(fds[1], err_.get(), stderr_);
        }
        // If the deadline passed with a pipe still open, the child is killed so that waitpid below
        // cannot hang.
        if (outOpen || errOpen) {
            kill(pid_, SIGKILL);
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return status;
    }

    // Reads the error pipe until it holds part (or the deadline passes); the child runs on.
    bool WaitForError(const std::string& part, std::chrono::seconds deadline = 60s) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (stderr_.find(part) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd fds[1] = {{err_.get(), POLLIN, 0}};
            poll(fds, 1, 200);
            if (!Drain(fds[0], err_.get(), stderr_)) {
                break;
            }
        }
        return stderr_.find(part) != std::string::npos;
    }

    const std::string& Out() const { return stdout_; }
    const std::string& Err() const { return stderr_; }

private:
    // Returns true when there is nothing to read. It makes one read per call and returns false on
    // end of file or a read error. POLLHUP is included so that the read returning 0 gets made.
    static bool Drain(const pollfd& polled, int fd, std::string& into) {
        if ((polled.revents & (POLLIN | POLLHUP)) == 0) {
            return true;
        }
        char buffer[65536];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    bool exited_ = false;
    Fd out_;
    Fd err_;
    std::string stdout_;
    std::string stderr_;
};

// Moves this test process into a network namespace of its own with the loopback interface up.
// Only root may; others test against the machine's own table.
bool EnterPrivateNetwork() {
    // Unsharing needs privilege. On failure the test runs against the machine's own table. Each
    // SetUp unshares again, so each test gets a fresh namespace.
    if (unshare(CLONE_NEWNET) != 0) {
        return false;
    }
    // The socket only carries the interface ioctls.
    Fd control(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl(control.get(), SIOCGIFFLAGS, &request) != 0) {
        return false;
    }
    // A new network namespace starts with its loopback down, so the flag has to be set before any
    // loopback socket can connect.
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    return ioctl(control.get(), SIOCSIFFLAGS, &request) == 0;
}

// With port 0, bind lets the kernel pick a free port.
sockaddr_in Loopback(std::uint16_t port = 0) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Reads back the port the kernel picked, in host byte order.
std::uint16_t LocalPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

struct Connection {
    Fd client;
    Fd server;
};

// Failures are recorded through EXPECT, and the listener is returned anyway.
Fd Listen() {
    Fd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = Loopback();
    EXPECT_EQ(bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener.get(), 16), 0);
    return listener;
}

// On loopback, connect completes through the listen backlog before accept4 is called. Both ends
// therefore belong to this process.
Connection Connect(const Fd& listener) {
    Connection connection{Fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), Fd()};
    const sockaddr_in address = Loopback(LocalPort(listener.get()));
    EXPECT_EQ(connect(connection.client.get(), reinterpret_cast<const sockaddr*>(&address),
                      sizeof address),
              0);
    connection.server = Fd(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    return connection;
}

// Pads with spaces on the right and never truncates; text as long as `width` or longer comes back
// unchanged.
std::string Pad(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// The log line of an established loopback connection owned by this process.
std::string ConnectionLine(const std::string& caption, std::uint16_t localPort,
                           std::uint16_t remotePort) {
    // Fields are padded to 10, 20, 20, 40, 20 and 20 characters with a space between them, then
    // the pid right-aligned in 5 with a space, then this binary's path. For example, caption "TCP"
    // becomes "TCP" plus seven spaces, and pid 4321 becomes " 4321 ".
    char process[64];
    std::snprintf(process, sizeof process, "%5d ", static_cast<int>(getpid()));
    return Pad(caption, 10) + " " + Pad("127.0.0.1", 20) + " " +
           Pad(std::to_string(localPort), 20) + " " + Pad("127.0.0.1", 40) + " " +
           Pad(std::to_string(remotePort), 20) + " " + Pad("HERGESTELLT", 20) + process +
           std::filesystem::read_symlink("/proc/self/exe").string();
}

// Splits at each "\r\n\r\n" and keeps the separator with its block. A trailing unfinished block is
// dropped, so "a\r\n\r\nb" yields one block, "a\r\n\r\n".
std::vector<std::string> Blocks(const std::string& text) {
    std::vector<std::string> blocks;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n\r\n", start)) != std::string::npos;
         start = end + 4) {
        blocks.push_back(text.substr(start, end + 4 - start));
    }
    return blocks;
}

// A file that does not exist yet reads as empty, so the waiting loops just see no block yet.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Waits, with a generous deadline, until the file holds at least one whole block.
bool WaitForABlock(const std::filesystem::path& file) {
    // Polls every 20 ms, and the deadline allows for slow machines.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (Blocks(ReadFile(file)).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    return !Blocks(ReadFile(file)).empty();
}

class KonnexaLog : public ::testing::Test {
protected:
    // `privateNetwork_` tells each test whether its exact counts can be checked. The folder's name
    // carries the pid, so parallel test processes do not collide.
    void SetUp() override {
        privateNetwork_ = EnterPrivateNetwork();
        folder_ = std::filesystem::temp_directory_path() /
                  ("konnexa-log-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    bool privateNetwork_ = false;
    std::filesystem::path folder_;
};

TEST_F(KonnexaLog, WritesABlockOfTheLiveConnectionsToStandardOutput) {
    const Fd listener = Listen();
    const Connection connection = Connect(listener);
    const std::uint16_t serverPort = LocalPort(listener.get());
    const std::uint16_t clientPort = LocalPort(connection.client.get());

    Child child({"--numeric", "--no-udp"});
    const int status = child.Wait();
    // On failure, the program's error output is shown.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.Err();

    // Without --count, the run writes exactly one block.
    const auto blocks = Blocks(child.Out());
    ASSERT_EQ(blocks.size(), 1u) << child.Out();
    EXPECT_EQ(blocks[0].rfind("Verbindungs Tabelle ", 0), 0u);
    // The surrounding "\r\n" makes the match a whole line. The client end has the client port as
    // its local port, and the server end below has the ports the other way round.
    EXPECT_NE(blocks[0].find("\r\n" + ConnectionLine("TCP", clientPort, serverPort) + "\r\n"),
              std::string::npos)
        << blocks[0];
    EXPECT_NE(blocks[0].find("\r\n" + ConnectionLine("TCP", serverPort, clientPort) + "\r\n"),
              std::string::npos)
        << blocks[0];
    // Only inside the private namespace is the table limited to this test's sockets, so an exact
    // line count holds.
    if (privateNetwork_) {
        // The listener, both ends of the connection, and the four fixed lines.
        EXPECT_EQ(std::count(blocks[0].begin(), blocks[0].end(), '\n'), 3 + 4);
    }
}

TEST_F(KonnexaLog, NumbersAConnectionThatAppearsBetweenTwoBlocks) {
    const Fd listener = Listen();
    const Connection first = Connect(listener);
    const auto file = folder_ / "verbindungen.log";

    // The interval leaves ample time to open the second connection between the two refreshes.
    Child child({"--numeric", "--no-udp", "--established", "--count", "2", "--interval", "4",
                 "--output", file.string()});
    // Waits for the first refresh before opening the second connection.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (Blocks(ReadFile(file)).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    // Exactly one block proves that the second connection is opened between the two refreshes.
    ASSERT_EQ(Blocks(ReadFile(file)).size(), 1u) << "the first block did not arrive";
    const Connection second = Connect(listener);

    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.Err();
    const auto blocks = Blocks(ReadFile(file));
    ASSERT_EQ(blocks.size(), 2u);

    // The listener's port is read again here because it is first needed at this point.
    const std::uint16_t serverPort = LocalPort(listener.get());
    const std::uint16_t firstPort = LocalPort(first.client.get());
    const std::uint16_t secondPort = LocalPort(second.client.get());
    for (const auto& block : blocks) {
        EXPECT_NE(block.find(ConnectionLine("TCP", firstPort, serverPort)), std::string::npos)
            << block;
        // --established leaves out the listening socket.
        EXPECT_EQ(block.find("ABHÖREN"), std::string::npos) << "only established connections";
    }
    if (privateNetwork_) {
        // The second connection is absent from the first block.
        EXPECT_EQ(blocks[0].find(std::to_string(secondPort)), std::string::npos);
        // New rows get the running numbers 0 and 1 in the table's order (by local port).
        const bool serverFirst = serverPort < secondPort;
        // The running number is right-aligned in the 10-character caption: "TCP", six spaces, then
        // the digit. For example, with the server port at 40000 and the second client at 51000,
        // the server end sorts first and gets 0.
        const std::string serverCaption = serverFirst ? "TCP      0" : "TCP      1";
        const std::string clientCaption = serverFirst ? "TCP      1" : "TCP      0";
        EXPECT_NE(blocks[1].find(ConnectionLine(clientCaption, secondPort, serverPort)),
                  std::string::npos)
            << blocks[1];
        EXPECT_NE(blocks[1].find(ConnectionLine(serverCaption, serverPort, secondPort)),
                  std::string::npos)
            << blocks[1];
    } else {
        // The machine's own table may gain other rows between refreshes, so only the second
        // connection's presence is checked.
        EXPECT_NE(blocks[1].find(std::to_string(secondPort)), std::string::npos) << blocks[1];
    }
}

TEST_F(KonnexaLog, ReplaceKeepsOnlyTheLastBlock) {
    const auto file = folder_ / "ersetzt.log";
    // Two blocks are written, but replacing leaves just the second in the file.
    Child child(
        {"--numeric", "--count", "2", "--interval", "0.1", "--output", file.string(), "--replace"});
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.Err();
    EXPECT_EQ(Blocks(ReadFile(file)).size(), 1u);
}

TEST_F(KonnexaLog, StatsReportEachRefresh) {
    // The stats lines go to standard error, one per refresh, while the blocks go to standard
    // output.
    Child child({"--numeric", "--count", "2", "--interval", "0.1", "--stats"});
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.Err();
    std::istringstream lines(child.Err());
    std::string line;
    int refresh = 0;
    while (std::getline(lines, line)) {
        ++refresh;
        const std::string prefix = "Aktualisierung " + std::to_string(refresh) + ": ";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        double milliseconds = -1;
        unsigned rows = 0, added = 0, removed = 0;
        char comma = 0;
        unsigned tenths = 0;
        // The milliseconds use a decimal comma. %lf stops at the comma, %c takes it and %u reads
        // the tenths, so "12,3 ms, 40 Zeilen, 40 neu, 0 entfernt" yields 12, ',', 3, 40, 40 and 0.
        ASSERT_EQ(
            std::sscanf(line.c_str() + prefix.size(), "%lf%c%u ms, %u Zeilen, %u neu, %u entfernt",
                        &milliseconds, &comma, &tenths, &rows, &added, &removed),
            6)
            << line;
        EXPECT_EQ(comma, ',');
        // The first refresh starts from an empty table, so every row counts as new.
        if (refresh == 1) {
            EXPECT_EQ(added, rows) << "a first fill adds every row";
            EXPECT_EQ(removed, 0u);
        }
    }
    EXPECT_EQ(refresh, 2);
}

TEST_F(KonnexaLog, RefusesAWrongOptionWithExitCode2) {
    // An interval of 0 is refused with exit code 2, a message about the interval and the usage
    // line, and nothing on standard output.
    Child child({"--interval", "0"});
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(child.Err().find("Intervall"), std::string::npos) << child.Err();
    EXPECT_NE(child.Err().find("Aufruf: konnexa-log"), std::string::npos);
    EXPECT_TRUE(child.Out().empty());
}

TEST_F(KonnexaLog, ReportsAFileThatCannotBeWritten) {
    // The folder "fehlt" is never created, so the file cannot be opened. The run fails with 1 and
    // names the path.
    const auto file = folder_ / "fehlt" / "verbindungen.log";
    Child child({"--numeric", "--output", file.string()});
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(child.Err().find(file.string()), std::string::npos) << child.Err();
}

TEST_F(KonnexaLog, OnAFullDiskTheLogKeepsWholeBlocksAndTheProgramFails) {
    // A file system of two pages, mounted in a namespace of this test's own: only root may.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("konnexa-test", folder_.c_str(), "tmpfs", 0, "size=8k") != 0) {
        // Making / private first keeps the tmpfs mount below from propagating out of this test's
        // mount namespace.
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
    }
    const auto file = folder_ / "voll.log";
    // Room for a little more than one line, not for a block.
    const std::string before = std::string(8000, '-') + "\r\n\r\n";
    // The 8004 bytes leave less than 200 of the 8192-byte file system free.
    std::ofstream(file, std::ios::binary) << before;

    Child child({"--numeric", "--count", "1", "--output", file.string()});
    const int status = child.Wait();
    // Read before unmounting, because once the tmpfs is detached its content is no longer at this
    // path.
    const std::string after = ReadFile(file);
    // Unmounting before the assertions runs even when one of them fails, so TearDown removes the
    // real folder.
    umount2(folder_.c_str(), MNT_DETACH);
    // Unchanged bytes show that no part of the block that did not fit was left behind.
    EXPECT_EQ(after, before) << "the file must end where it ended before";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(child.Err().find("\"" + file.string() + "\" kann nicht geschrieben werden"),
              std::string::npos)
        << child.Err();
    EXPECT_NE(child.Err().find(std::strerror(ENOSPC)), std::string::npos) << child.Err();
}

TEST_F(KonnexaLog, OnAFullDiskRedirectedOutputKeepsWholeRecordsAndTheProgramFails) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("konnexa-test", folder_.c_str(), "tmpfs", 0, "size=8k") != 0) {
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
    }
    // A listener guarantees at least one row to write.
    const Fd listener = Listen();  // something to write
    const auto file = folder_ / "voll.json";
    // 8101 bytes leave less than one JSON record's room.
    const std::string before = std::string(8100, '-') + "\n";
    std::ofstream(file, std::ios::binary) << before;

    // As "konnexa-log ... >> voll.json" would run it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_APPEND without O_CREAT, as the shell's ">>" on a file that is already there.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, file.c_str(), O_WRONLY | O_APPEND, 0);
    // The messages go beside the full file system, where there is room for them.
    const auto errFile = folder_.parent_path() / (folder_.filename().string() + ".fehler");
    // The error file lies beside the mounted folder on the real disk, and is therefore removed by
    // hand after the run.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char* argv[] = {kProgram.c_str(), "--format", "json", "--numeric", nullptr};
    pid_t pid = -1;
    ASSERT_EQ(
        posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, const_cast<char**>(argv), environ),
        0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string after = ReadFile(file);
    const std::string err = ReadFile(errFile);
    std::filesystem::remove(errFile);
    umount2(folder_.c_str(), MNT_DETACH);
    EXPECT_EQ(after, before) << "the file must end where it ended before";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(err.find(std::strerror(ENOSPC)), std::string::npos) << err;
}

TEST_F(KonnexaLog, EndsCleanlyOnSigterm) {
    const auto file = folder_ / "endlos.log";
    // --count 0 keeps the run going until a signal ends it.
    Child child({"--numeric", "--count", "0", "--interval", "0.2", "--output", file.string()});
    ASSERT_TRUE(WaitForABlock(file));
    kill(child.Pid(), SIGTERM);
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal instead of ending";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ReadFile(file);
    // The file ends with a block separator, so the signal was handled between blocks and not
    // inside one.
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n") << "the last block is whole";
}

TEST_F(KonnexaLog, AVeryLongIntervalWaitsInsteadOfWritingAtOnce) {
    const auto file = folder_ / "lang.log";
    // An interval of 1e30 seconds must still mean waiting; it must not overflow into an immediate
    // second write.
    Child child({"--numeric", "--count", "2", "--interval", "1e30", "--output", file.string()});
    ASSERT_TRUE(WaitForABlock(file));
    kill(child.Pid(), SIGTERM);
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << child.Err();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Blocks(ReadFile(file)).size(), 1u) << "the second block waits for the interval";
}

// Ends a connection at once: a reset instead of the closing handshake, so that neither end
// lingers in a waiting state.
void Reset(Connection& connection) {
    // Linger on with a time of 0 makes close send a reset.
    const linger abort{1, 0};
    setsockopt(connection.client.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    // Each assignment swaps in -1, and the temporary then closes the old descriptor.
    connection.client = Fd();
    connection.server = Fd();
}

TEST_F(KonnexaLog, EventsInJsonShowAConnectionOpenedAndClosedDuringTheRun) {
    const Fd listener = Listen();
    const std::uint16_t serverPort = LocalPort(listener.get());
    // --no-present leaves out what already exists at the start, and --stats gives numbered refresh
    // lines to pace the test by.
    Child child({"--events", "--no-present", "--format", "json", "--numeric", "--no-udp",
                 "--interval", "0.2", "--stats"});
    ASSERT_TRUE(child.WaitForError("Aktualisierung 1:")) << child.Err();
    Connection connection = Connect(listener);
    const std::uint16_t clientPort = LocalPort(connection.client.get());
    // At least three refreshes have seen the open connection by now.
    ASSERT_TRUE(child.WaitForError("Aktualisierung 4:")) << child.Err();
    Reset(connection);
    ASSERT_TRUE(child.WaitForError("Aktualisierung 7:")) << child.Err();
    kill(child.Pid(), SIGTERM);
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.Err();

    const auto records = testing::ParseJsonLines(child.Out());
    // Each end of the connection is one endpoint, with its ports seen from its own side.
    for (const auto& [local, remote] :
         {std::pair{clientPort, serverPort}, std::pair{serverPort, clientPort}}) {
        std::vector<nlohmann::json> mine;
        for (const auto& record : records) {
            if (record.at("local_port") == local && record.at("remote_port") == remote) {
                mine.push_back(record);
            }
        }
        // Each end has exactly one opened record and then one closed record.
        ASSERT_EQ(mine.size(), 2u) << child.Out();
        EXPECT_EQ(mine[0].at("event"), "opened");
        EXPECT_EQ(mine[1].at("event"), "closed");
        for (const auto& record : mine) {
            EXPECT_EQ(record.at("protocol"), "TCP");
            EXPECT_EQ(record.at("local_address"), "127.0.0.1");
            EXPECT_EQ(record.at("remote_address"), "127.0.0.1");
            EXPECT_EQ(record.at("state"), "HERGESTELLT");
            EXPECT_EQ(record.at("state_number"), 5);
            EXPECT_EQ(record.at("pid"), getpid());
            EXPECT_EQ(record.at("process"),
                      std::filesystem::read_symlink("/proc/self/exe").string());
            // Both records of an end carry the same running number.
            EXPECT_EQ(record.at("number"), mine[0].at("number"));
        }
        EXPECT_TRUE(mine[0].at("number").is_number_integer());
        // The closing record reports a positive time seen, and a later refresh than the opening
        // one.
        EXPECT_GT(mine[1].at("seen_seconds").get<double>(), 0.0);
        EXPECT_LT(mine[0].at("refresh").get<int>(), mine[1].at("refresh").get<int>());
    }
    if (privateNetwork_) {
        // In the private namespace, only these two ends changed during the run, which gives two
        // records each.
        EXPECT_EQ(records.size(), 4u) << "nothing but the connection's two ends changed";
    }
}

TEST_F(KonnexaLog, CsvHasOneHeaderAndARowPerEndpoint) {
    const Fd listener = Listen();
    const Connection connection = Connect(listener);
    const std::uint16_t serverPort = LocalPort(listener.get());
    const std::uint16_t clientPort = LocalPort(connection.client.get());

    // --port keeps just the rows on the server's port: the listener and both ends.
    Child child({"--format", "csv", "--numeric", "--no-udp", "--count", "2", "--interval", "0.1",
                 "--port", std::to_string(serverPort)});
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.Err();
    // The CSV header comes once, first, ending in "\r\n".
    EXPECT_EQ(child.Out().rfind("time,refresh,protocol,number,local_address,local_port,local_name,"
                                "local_service,remote_address,remote_port,remote_name,"
                                "remote_service,state,state_number,pid,process,ip_version\r\n",
                                0),
              0u)
        << child.Out();

    // Listener and both ends of the connection, in each of the two refreshes.
    const auto rows = testing::ParseCsv(child.Out());
    // Three rows in each of the two refreshes make six.
    ASSERT_EQ(rows.size(), 6u) << child.Out();
    for (const auto& row : rows) {
        EXPECT_EQ(row.at("protocol"), "TCP");
        EXPECT_EQ(row.at("pid"), std::to_string(getpid()));
    }
    // Only the first three rows belong to refresh 1.
    const auto client = std::find_if(rows.begin(), rows.begin() + 3, [&](const auto& row) {
        return row.at("local_port") == std::to_string(clientPort);
    });
    ASSERT_NE(client, rows.begin() + 3) << child.Out();
    EXPECT_EQ(client->at("remote_port"), std::to_string(serverPort));
    EXPECT_EQ(client->at("state"), "HERGESTELLT");
    EXPECT_EQ(client->at("refresh"), "1");
    // The last row belongs to the second refresh.
    EXPECT_EQ(rows[5].at("refresh"), "2");
}

// An established TCP connection over ::1, with its listener; none where the machine has no IPv6.
struct Ipv6Connection {
    Fd listener;
    Fd client;
    Fd server;
    std::uint16_t clientPort = 0;
};

// `address` does double duty. After bind to port 0, getsockname fills in the listener's port for
// connect, and later it receives the client's own address. Any failure, as on a machine without
// IPv6, gives nullopt.
std::optional<Ipv6Connection> ConnectOverIpv6Loopback() {
    Ipv6Connection connection{Fd(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0)),
                              Fd(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0)), Fd()};
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (bind(connection.listener.get(), raw, length) != 0 ||
        listen(connection.listener.get(), 4) != 0 ||
        getsockname(connection.listener.get(), raw, &length) != 0 ||
        connect(connection.client.get(), raw, length) != 0) {
        return std::nullopt;
    }
    connection.server = Fd(accept4(connection.listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (getsockname(connection.client.get(), raw, &length) != 0) {
        return std::nullopt;
    }
    connection.clientPort = ntohs(address.sin6_port);
    return connection;
}

TEST_F(KonnexaLog, EstablishedWritesOnlyEstablishedTcpConnectionsOfBothFamilies) {
    const Fd listener = Listen();
    const Connection connection = Connect(listener);
    const std::uint16_t clientPort = LocalPort(connection.client.get());
    // A UDP socket bound and one connected to it: neither is a connection to be written.
    const Fd udp(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const sockaddr_in udpAddress = Loopback();
    ASSERT_EQ(bind(udp.get(), reinterpret_cast<const sockaddr*>(&udpAddress), sizeof udpAddress),
              0);
    // A connected UDP socket has a remote address, and is still not a connection to write.
    const Fd udpPeer(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const sockaddr_in udpTarget = Loopback(LocalPort(udp.get()));
    ASSERT_EQ(
        connect(udpPeer.get(), reinterpret_cast<const sockaddr*>(&udpTarget), sizeof udpTarget), 0);
    // When the machine has no IPv6, the IPv6 check below is skipped.
    const auto ipv6 = ConnectOverIpv6Loopback();

    for (const auto& format : {"csv", "json"}) {
        // --pid is set to this test's process id.
        Child child(
            {"--numeric", "--established", "--format", format, "--pid", std::to_string(getpid())});
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.Err();
        const auto rows = std::string(format) == "csv" ? testing::ParseCsv(child.Out())
                                                       : testing::ParseJsonLines(child.Out());
        ASSERT_FALSE(rows.empty()) << child.Out();
        // CSV holds every field as text, JSON numbers as numbers.
        const auto text = [](const nlohmann::json& field) {
            // For example, JSON's number 4 becomes "4", matching CSV's text "4".
            return field.is_string() ? field.get<std::string>() : field.dump();
        };
        bool clientSeen = false;
        bool ipv6ClientSeen = false;
        for (const auto& row : rows) {
            EXPECT_EQ(text(row.at("protocol")), "TCP") << format << ": " << row.dump();
            EXPECT_EQ(text(row.at("state")), "HERGESTELLT") << format << ": " << row.dump();
            const std::string version = text(row.at("ip_version"));
            const std::string localPort = text(row.at("local_port"));
            // The IPv4 client end shows up with version "4" and its own port as local port.
            clientSeen = clientSeen || (version == "4" && localPort == std::to_string(clientPort));
            ipv6ClientSeen = ipv6ClientSeen || (ipv6 && version == "6" &&
                                                localPort == std::to_string(ipv6->clientPort));
        }
        EXPECT_TRUE(clientSeen) << format << ": " << child.Out();
        if (ipv6) {
            EXPECT_TRUE(ipv6ClientSeen) << format << ": " << child.Out();
        }
    }
}

// A reader that has gone asked for nothing more ("| head -1"): the run ends quietly, with
// success.
TEST_F(KonnexaLog, AReaderThatHasGoneEndsTheRunQuietly) {
    const Fd listener = Listen();  // something to write
    int outPipe[2];
    ASSERT_EQ(pipe2(outPipe, O_CLOEXEC), 0);
    // The read end is closed before the program starts, so its first write meets a pipe that has
    // no reader.
    close(outPipe[0]);
    int errPipe[2];
    ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    const char* argv[] = {kProgram.c_str(), "--format", "json", "--numeric", nullptr};
    pid_t pid = -1;
    ASSERT_EQ(
        posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, const_cast<char**>(argv), environ),
        0);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    std::string err;
    char buffer[4096];
    // Reads until end of file, which comes once the child's copy of the write end closes.
    for (ssize_t got; (got = read(errPipe[0], buffer, sizeof buffer)) > 0;) {
        err.append(buffer, static_cast<std::size_t>(got));
    }
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    // Ending because the reader has gone prints nothing.
    EXPECT_EQ(err, "");
}

// The program with its standard streams set up by `prepare` in the child, before the program
// starts; ends it with SIGKILL should it still run after the deadline.
struct Ended {
    // `status` is the raw waitpid status. `took` runs from the moment the caller passed as
    // `since`.
    int status = 0;
    std::string err;
    std::chrono::milliseconds took{};
};

// `prepare` runs in the forked child, before execv, so it changes only the child's descriptors,
// limits and signal dispositions. An execv that fails ends the child with 127.
pid_t Start(const std::vector<std::string>& arguments, const std::function<void()>& prepare) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kProgram.c_str()));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        prepare();
        execv(kProgram.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for the child's end, reading its error pipe; the time is counted from `since`.
Ended Finish(pid_t pid, int errFd, std::chrono::steady_clock::time_point since,
             std::chrono::seconds deadline = 20s) {
    Ended run;
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < end) {
        pollfd polled{errFd, POLLIN, 0};
        // Reads in 20 ms polls. With no error pipe (-1) it sleeps instead, so the loop still
        // checks the child at that pace.
        if (errFd >= 0 && poll(&polled, 1, 20) > 0) {
            char buffer[4096];
            const ssize_t got = read(errFd, buffer, sizeof buffer);
            if (got > 0) {
                run.err.append(buffer, static_cast<std::size_t>(got));
            }
        } else if (errFd < 0) {
            std::this_thread::sleep_for(20ms);
        }
        // WNOHANG keeps the loop going until the child has ended.
        ended = waitpid(pid, &run.status, WNOHANG) == pid;
    }
    // `took` is measured before any kill, so a run that had to be killed shows about the full
    // deadline.
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - since);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &run.status, 0);
    }
    return run;
}

// Runs the program to its end with its standard error read; `prepare` sets up the rest in the
// child (after the standard error is in place).
Ended RunToTheEnd(const std::vector<std::string>& arguments, const std::function<void()>& prepare,
                  std::chrono::seconds deadline = 60s) {
    int errPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    // The child's standard error is in place before `prepare` runs, so anything `prepare` sets up
    // comes on top of it.
    const pid_t pid = Start(arguments, [&] {
        dup2(errPipe[1], STDERR_FILENO);
        prepare();
    });
    // Without this close, the parent's own write end would keep the error pipe from ever reaching
    // end of file.
    close(errPipe[1]);
    Ended run = Finish(pid, errPipe[0], std::chrono::steady_clock::now(), deadline);
    close(errPipe[0]);
    return run;
}

// A termination request ends an open or a write that waits for a reader; the program ends
// with the code and message of an output it could not write, not by SIGKILL.
TEST_F(KonnexaLog, ARequestToEndEndsAWriteThatWaitsForAReader) {
    const Fd listener = Listen();  // something to write
    // Each of the three termination requests is tried on both kinds of blocked write.
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));

        // A named pipe nobody opens for reading: the open waits.
        const auto fifo = folder_ / ("leser-" + std::to_string(signalNumber));
        // Opening a named pipe for writing blocks until some process opens it for reading; here
        // none does.
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int errPipe[2];
        ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
        const pid_t toFifo = Start({"--numeric", "--output", fifo.string()},
                                   [&] { dup2(errPipe[1], STDERR_FILENO); });
        close(errPipe[1]);
        // Half a second is taken as enough for the program to reach the blocked open.
        std::this_thread::sleep_for(500ms);  // the program waits in the open by now
        auto asked = std::chrono::steady_clock::now();
        kill(toFifo, signalNumber);
        Ended run = Finish(toFifo, errPipe[0], asked);
        close(errPipe[0]);
        ASSERT_TRUE(WIFEXITED(run.status)) << "not ended by the request";
        std::printf("named pipe without a reader, %s: ended after %lld ms\n",
                    strsignal(signalNumber), static_cast<long long>(run.took.count()));
        // Exit code 1 with the "cannot be written" message for the pipe, not a plain signal exit.
        EXPECT_EQ(WEXITSTATUS(run.status), 1);
        EXPECT_NE(run.err.find("\"" + fifo.string() + "\" kann nicht geschrieben werden"),
                  std::string::npos)
            << run.err;
        // The pipe is not replaced by a regular file.
        EXPECT_TRUE(std::filesystem::is_fifo(fifo)) << "the pipe stays a pipe";

        // A standard output whose reader does not read: the write waits once the pipe is full.
        int outPipe[2];
        ASSERT_EQ(pipe2(outPipe, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
        // F_SETPIPE_SZ returns the capacity actually set, which can be larger than the 4096 asked
        // for.
        const int capacity = fcntl(outPipe[1], F_SETPIPE_SZ, 4096);
        ASSERT_GT(capacity, 0);
        const pid_t toPipe = Start({"--numeric", "--count", "0", "--interval", "0.1"}, [&] {
            dup2(outPipe[1], STDOUT_FILENO);
            dup2(errPipe[1], STDERR_FILENO);
        });
        close(outPipe[1]);
        close(errPipe[1]);
        // Full once what it holds stops growing for several intervals: the write waits then.
        const auto fillDeadline = std::chrono::steady_clock::now() + 30s;
        int queued = 0;
        auto lastGrowth = std::chrono::steady_clock::now();
        // Waits until data is queued and its amount has not changed for 700 ms, seven refresh
        // intervals, or until 30 s have passed.
        while (std::chrono::steady_clock::now() < fillDeadline &&
               (queued == 0 || std::chrono::steady_clock::now() - lastGrowth < 700ms)) {
            std::this_thread::sleep_for(20ms);
            int now = 0;
            // FIONREAD gives the number of bytes waiting in the pipe.
            ioctl(outPipe[0], FIONREAD, &now);
            if (now != queued) {
                queued = now;
                lastGrowth = std::chrono::steady_clock::now();
            }
        }
        // Holding more than half the capacity shows the program filled the pipe and is blocked
        // writing.
        ASSERT_GT(queued, capacity / 2) << "the pipe did not fill";
        asked = std::chrono::steady_clock::now();
        kill(toPipe, signalNumber);
        run = Finish(toPipe, errPipe[0], asked);
        close(outPipe[0]);
        close(errPipe[0]);
        ASSERT_TRUE(WIFEXITED(run.status)) << "not ended by the request";
        std::printf("standard output not read, %s: ended after %lld ms\n", strsignal(signalNumber),
                    static_cast<long long>(run.took.count()));
        EXPECT_EQ(WEXITSTATUS(run.status), 1);
        EXPECT_NE(run.err.find("Standardausgabe kann nicht geschrieben werden"), std::string::npos)
            << run.err;
    }
}

// Started with its standard output closed (">&-"), the program does not write its log into
// nothing: that is an error with a message. With a file for the log, it needs no standard
// output.
TEST_F(KonnexaLog, AClosedStandardOutputIsAnErrorWhereTheLogGoesThere) {
    const auto file = folder_ / "ohne-ausgabe.log";
    // Each case pairs arguments with the expected exit code. Without --count, the file case writes
    // one block.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
    } cases[] = {
        {{"--numeric", "--count", "2", "--interval", "0.1"}, 1},
        {{"--help"}, 1},
        {{"--numeric", "--output", file.string()}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        // Closed in the child, as the shell's ">&-" and "<&-" would do.
        const Ended run = RunToTheEnd(c.arguments, [] {
            close(STDOUT_FILENO);
            close(STDIN_FILENO);
        });
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), c.exitCode) << run.err;
        if (c.exitCode != 0) {
            // The whole error output is exactly this one line.
            EXPECT_EQ(run.err,
                      "konnexa-log: Die Standardausgabe kann nicht geschrieben werden: sie ist "
                      "geschlossen\n");
        } else {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(Blocks(ReadFile(file)).size(), 1u);
        }
    }
}

// Standard output redirected into a file that reaches the file size limit ("ulimit -f"): the
// write fails instead of the signal ending the program, and the file keeps whole blocks.
TEST_F(KonnexaLog, AFileSizeLimitOnRedirectedOutputIsAnOrdinaryWriteError) {
    const Fd listener = Listen();  // something to write
    const auto file = folder_ / "begrenzt.json";
    // The file is 5001 bytes before the run.
    const std::string before = std::string(5000, '-') + "\n";
    std::ofstream(file, std::ios::binary) << before;
    const Ended run = RunToTheEnd({"--format", "json", "--numeric"}, [&] {
        const int out = open(file.c_str(), O_WRONLY | O_APPEND);
        dup2(out, STDOUT_FILENO);
        // A few bytes more than the file holds: the first record does not fit.
        const rlimit limit{before.size() + 10, before.size() + 10};
        // The limit is 5011 bytes, 10 more than the file holds, so the first record goes past it.
        // By default SIGXFSZ would end the program, which the WIFEXITED check rules out.
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_NE(run.err.find(std::strerror(EFBIG)), std::string::npos) << run.err;
    // No piece of a record was appended.
    EXPECT_EQ(ReadFile(file), before) << "the file must end where it ended before";
}

// "konnexa-log --events ... | head -1": once the reader has gone, the run ends within an
// interval even when nothing changes and nothing is written.
TEST_F(KonnexaLog, AReaderThatHasGoneEndsAQuietRunOfEvents) {
    const Fd listener = Listen();  // something present at the start
    int outPipe[2];
    int errPipe[2];
    ASSERT_EQ(pipe2(outPipe, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
    const pid_t pid =
        Start({"--events", "--format", "json", "--numeric", "--interval", "0.2"}, [&] {
            dup2(outPipe[1], STDOUT_FILENO);
            dup2(errPipe[1], STDERR_FILENO);
        });
    close(outPipe[1]);
    close(errPipe[1]);
    // The first line, as "head -1" reads it; then the reader goes.
    pollfd polled{outPipe[0], POLLIN, 0};
    // Waits up to 30 s for the first line, with the listener there to be reported.
    ASSERT_EQ(poll(&polled, 1, 30'000), 1) << "nothing written";
    char buffer[4096];
    ASSERT_GT(read(outPipe[0], buffer, sizeof buffer), 0);
    // Closing the only read end is the reader going away. With --events and nothing changing, no
    // further write would show it, yet the run must end within Finish's 20 s.
    close(outPipe[0]);
    const Ended run = Finish(pid, errPipe[0], std::chrono::steady_clock::now());
    close(errPipe[0]);
    ASSERT_TRUE(WIFEXITED(run.status)) << "still running after its reader went";
    std::printf("events without a reader: ended after %lld ms\n",
                static_cast<long long>(run.took.count()));
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
    EXPECT_EQ(run.err, "");
}

// "--replace" into the standard output of a pipeline: the pipe has no name to replace and gets
// each block as it comes, as without "--replace".
TEST_F(KonnexaLog, ReplaceWritesToAPipeBehindTheStandardOutputsNames) {
    // Each of these names leads to the child's standard output, which here is the pipe to this
    // test.
    for (const std::string name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        Child child(
            {"--numeric", "--count", "2", "--interval", "0.1", "--replace", "--output", name});
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << child.Err();
        EXPECT_EQ(child.Err(), "");
        // Both blocks reach the pipe, as they would without --replace.
        EXPECT_EQ(Blocks(child.Out()).size(), 2u) << child.Out();
    }
}

// Another user's link in a folder everyone may write to, leading to a file only root may read:
// root's "--replace" refuses it and says why, and the file stays as it was.
TEST_F(KonnexaLog, ReplaceRefusesAnotherUsersLinkInASharedFolder) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a link to another user";
    }
    const auto secret = folder_ / "geheim";
    // The file is readable by root alone after the chmod below.
    std::ofstream(secret, std::ios::binary) << "nur für root\n";
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    const auto shared = folder_ / "gemeinsam";
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    // 01777 makes the folder writable by everyone, with the sticky bit set.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const auto link = shared / "konnexa.log";
    ASSERT_EQ(symlink(secret.c_str(), link.c_str()), 0);
    // lchown changes the link itself, not its target, giving it another user's ids.
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    // stat follows the link, so this records the secret file's own inode.
    struct stat before {};
    ASSERT_EQ(stat(secret.c_str(), &before), 0);

    Child child({"--numeric", "--replace", "--output", link.string()});
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(child.Err().find("\"" + link.string() +
                               "\" kann nicht geschrieben werden: die "
                               "Verknüpfung gehört einem anderen Benutzer"),
              std::string::npos)
        << child.Err();
    struct stat after {};
    ASSERT_EQ(stat(secret.c_str(), &after), 0);
    // The same inode shows the file was not replaced by a rename.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(secret), "nur für root\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// A signal ignored at the start stays ignored ("nohup" ignores SIGHUP, a script's background
// job SIGINT): the run goes on until a request it does take. Not ignored, the same signal ends
// the run cleanly.
TEST_F(KonnexaLog, ASignalIgnoredAtTheStartStaysIgnored) {
    const struct {
        int signal;
        // Each case gives a signal and whether it is ignored when the program starts.
        bool ignored;
    } cases[] = {{SIGHUP, true}, {SIGINT, true}, {SIGHUP, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored ? ", ignored" : ""));
        const auto file = folder_ / ("signal-" + std::to_string(c.signal) +
                                     (c.ignored ? "-ignoriert" : "") + ".log");
        int errPipe[2];
        ASSERT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
        const pid_t pid = Start(
            {"--numeric", "--count", "0", "--interval", "0.2", "--output", file.string()}, [&] {
                dup2(errPipe[1], STDERR_FILENO);
                // The disposition is set in the child before execv. SIG_IGN carries over into the
                // program, and SIG_DFL gives the default whatever this process had.
                signal(c.signal, c.ignored ? SIG_IGN : SIG_DFL);
            });
        close(errPipe[1]);
        ASSERT_TRUE(WaitForABlock(file));
        const auto asked = std::chrono::steady_clock::now();
        kill(pid, c.signal);
        if (c.ignored) {
            // Several intervals later it still runs and writes.
            std::this_thread::sleep_for(1s);
            // The count is taken after one second; the block count is then checked again after 600
            // ms, three intervals later, when it must have grown.
            const std::size_t blocks = Blocks(ReadFile(file)).size();
            std::this_thread::sleep_for(600ms);
            // waitpid with WNOHANG returns 0 while the child is still running.
            EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "ended by the ignored signal";
            EXPECT_GT(Blocks(ReadFile(file)).size(), blocks) << "no longer writing";
            // Ending with SIGTERM lets Finish below reap the run the same way in every case.
            kill(pid, SIGTERM);
        }
        const Ended run = Finish(pid, errPipe[0], asked);
        close(errPipe[0]);
        ASSERT_TRUE(WIFEXITED(run.status)) << "killed by signal " << WTERMSIG(run.status);
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
        const std::string text = ReadFile(file);
        // In every case the run ended between two blocks.
        EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n") << "the last block is whole";
    }
}

// New files of replacements that an earlier run was killed in the middle of are removed at the
// start, once they are old enough not to be one still under way; other files stay.
TEST_F(KonnexaLog, RemovesStaleReplacementsOfItsOutputAtTheStart) {
    const auto file = folder_ / "ersetzt.log";
    // The stale name is a dot, the log's file name, a dot and eight hex digits. The other three
    // each differ in age, name or suffix.
    const auto stale = folder_ / ".ersetzt.log.0123abcd";
    const auto recent = folder_ / ".ersetzt.log.89abcdef";
    const auto otherName = folder_ / ".anders.log.0123abcd";
    const auto notOfThePattern = folder_ / ".ersetzt.log.alt";
    for (const auto& path : {stale, recent, otherName, notOfThePattern}) {
        std::ofstream(path, std::ios::binary) << "halb";
    }
    // Five minutes is old enough for a file not to be a replacement still under way.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    // `recent` keeps its fresh time, so it must survive.
    for (const auto& path : {stale, otherName, notOfThePattern}) {
        std::filesystem::last_write_time(path, old);
    }
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "--replace" : "adding");
        // Recreated each round, because the run before removed it.
        std::ofstream(stale, std::ios::binary) << "halb";
        std::filesystem::last_write_time(stale, old);
        std::vector<std::string> arguments = {"--numeric", "--output", file.string()};
        if (replace) {
            arguments.push_back("--replace");
        }
        Child child(arguments);
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.Err();
        // Removal happens whether or not this run replaces.
        EXPECT_FALSE(std::filesystem::exists(stale));
        for (const auto& path : {recent, otherName, notOfThePattern}) {
            EXPECT_TRUE(std::filesystem::exists(path)) << path;
        }
    }
}

// A new log file whose first block does not fit (here beyond the file size limit) is not left
// behind empty; a file that was there before keeps what it had.
TEST_F(KonnexaLog, ANewFileWhoseFirstBlockCannotBeWrittenIsRemoved) {
    const auto existing = folder_ / "da.log";
    std::ofstream(existing, std::ios::binary) << "alt\r\n";
    // A file that does not exist yet comes first, then one that already holds five bytes.
    for (const auto& file : {folder_ / "neu.log", existing}) {
        SCOPED_TRACE(file.filename().string());
        const bool existed = std::filesystem::exists(file);
        const Ended run = RunToTheEnd({"--numeric", "--output", file.string()}, [] {
            // Less than a block's title line and column header.
            const rlimit limit{100, 100};
            // A limit of 100 bytes is too small for the first block. The existing file's 5 bytes
            // are under it, so only the new block fails.
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
        EXPECT_EQ(WEXITSTATUS(run.status), 1);
        EXPECT_NE(run.err.find(std::strerror(EFBIG)), std::string::npos) << run.err;
        // The new file is removed, and the existing one stays.
        EXPECT_EQ(std::filesystem::exists(file), existed);
        if (existed) {
            EXPECT_EQ(ReadFile(file), "alt\r\n");
        }
    }
}

// The usage report of konnexa-log, from a database that the store wrote, in the time zone of
// Berlin (UTC+1 in December) for the program and the test alike.
class KonnexaLogUsage : public KonnexaLog {
protected:
    // tzset makes this process's own time conversions, such as LocalMoment in WriteTwoDays, use
    // Berlin as well. The program gets the same TZ through `environ`.
    void SetUp() override {
        KonnexaLog::SetUp();
        Set("TZ", "Europe/Berlin");
        tzset();
        database_ = (folder_ / "verbrauch.sqlite").string();
    }
    // Puts back each variable changed through Set, unsetting those that were not set before, then
    // applies the time zone again.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        tzset();
        KonnexaLog::TearDown();
    }

    // Sets a variable of the environment that the program is started with.
    void Set(const std::string& name, const std::string& value) {
        // Remembers the previous value, or its absence, for TearDown.
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    // Two days of three programs and the day after, hours in local (Berlin) time.
    void WriteTwoDays(const std::string& path) {
        // Dereferences the optional directly; the fixed December dates here are ones LocalMoment
        // can convert.
        const auto hour = [](int day, int localHour) {
            return *LocalMoment(2026, 12, day, localHour, 0, 0);
        };
        UsageStoreOptions options;
        options.path = path;
        UsageStore store(options);
        // Each bucket gives a program, an hour, then bytes sent and received, as the reports below
        // read them.
        const UsageBucket buckets[] = {
            {"/usr/bin/browser", hour(15, 9), 1234567, 89},
            {std::string(kUsageProgramSystem), hour(15, 10), 5, 6},
            {"/usr/bin/browser", hour(16, 11), 1, 1},
            {"/usr/bin/mail", hour(16, 11), 2000, 3000},
            {"/usr/bin/mail", hour(17, 0), 1, 1},
        };
        ASSERT_TRUE(store.Write(buckets, hour(17, 12))) << store.Message();
    }

    std::string database_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Pads the period to 16 characters plus a space, and right-aligns sent and received in 26
// characters each, so `right` needs texts of at most 26 characters. An empty period drops its
// column and its space.
std::string UsageLine(const std::string& period, const std::string& sent,
                      const std::string& received, const std::string& program) {
    const auto right = [](const std::string& text) {
        return std::string(26 - text.size(), ' ') + text;
    };
    return (period.empty() ? "" : Pad(period, 16) + " ") + right(sent) + " " + right(received) +
           " " + program + "\r\n";
}

TEST_F(KonnexaLogUsage, ReportsTheKeptTotalsPerProgramAndDayInFixedColumns) {
    WriteTwoDays(database_);
    // --until 2026-12-17 ends before the 17th, so that day's mail bucket is left out.
    Child child({"--usage", "--database", database_, "--by", "day", "--since", "2026-12-15",
                 "--until", "2026-12-17"});
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.Err();
    const std::string ruler(70, '-');
    // Within each day, the rows go by bytes sent, largest first, as the expected text shows.
    const std::string expected =
        "Verbrauch seit 15.12.2026 00:00:00 bis vor 17.12.2026 00:00:00\r\n" +
        UsageLine("Zeitraum", "Gesendet (Byte)", "Empfangen (Byte)", "Programm") +
        UsageLine(ruler.substr(0, 16), ruler.substr(0, 26), ruler.substr(0, 26), ruler) +
        UsageLine("15.12.2026", "1.234.567", "89", "/usr/bin/browser") +
        UsageLine("15.12.2026", "5", "6", "System / unbekannt") +
        UsageLine("16.12.2026", "2.000", "3.000", "/usr/bin/mail") +
        UsageLine("16.12.2026", "1", "1", "/usr/bin/browser") + "\r\n";
    EXPECT_EQ(child.Out(), expected);

    // Without periods, one total per program for everything kept.
    Child whole({"--usage", "--database", database_});
    // A raw status of 0 means the program exited with code 0.
    ASSERT_EQ(whole.Wait(), 0) << whole.Err();
    // Totals add both days and the 17th. Browser: 1234567 + 1 = 1234568 sent, 89 + 1 = 90
    // received. Mail: 2000 + 1 = 2001 sent, 3000 + 1 = 3001 received.
    EXPECT_EQ(whole.Out(), "Verbrauch insgesamt\r\n" +
                               UsageLine("", "Gesendet (Byte)", "Empfangen (Byte)", "Programm") +
                               UsageLine("", ruler.substr(0, 26), ruler.substr(0, 26), ruler) +
                               UsageLine("", "1.234.568", "90", "/usr/bin/browser") +
                               UsageLine("", "2.001", "3.001", "/usr/bin/mail") +
                               UsageLine("", "5", "6", "System / unbekannt") + "\r\n");
}

TEST_F(KonnexaLogUsage, CsvAndJsonCarryPeriodsProgramKeysAndBytes) {
    WriteTwoDays(database_);
    for (const char* format : {"csv", "json"}) {
        SCOPED_TRACE(format);
        // Hourly periods until the 16th leave the two buckets of the 15th.
        Child child({"--usage", "--database", database_, "--by", "hour", "--format", format,
                     "--until", "2026-12-16"});
        ASSERT_EQ(child.Wait(), 0) << child.Err();
        const auto records = std::string(format) == "csv" ? testing::ParseCsv(child.Out())
                                                          : testing::ParseJsonLines(child.Out());
        ASSERT_EQ(records.size(), 2u) << child.Out();
        const auto number = [&](const nlohmann::json& value) {
            return std::string(format) == "csv" ? value.get<std::string>() : value.dump();
        };
        // Times carry milliseconds and Berlin's winter offset, +01:00.
        EXPECT_EQ(records[0]["start"], "2026-12-15T09:00:00.000+01:00");
        EXPECT_EQ(records[0]["end"], "2026-12-15T10:00:00.000+01:00");
        EXPECT_EQ(records[0]["program"], "/usr/bin/browser");
        EXPECT_EQ(number(records[0]["bytes_sent"]), "1234567");
        EXPECT_EQ(number(records[0]["bytes_received"]), "89");
        EXPECT_EQ(records[1]["start"], "2026-12-15T10:00:00.000+01:00");
        // The machine formats use the key "<system>", where the text report shows "System /
        // unbekannt".
        EXPECT_EQ(records[1]["program"], "<system>");
    }
    // The open start of a span without periods is no time.
    Child json({"--usage", "--database", database_, "--format", "json", "--until", "2026-12-16"});
    ASSERT_EQ(json.Wait(), 0) << json.Err();
    const auto records = testing::ParseJsonLines(json.Out());
    ASSERT_EQ(records.size(), 2u);
    // Without --by and without --since, the span's start is JSON null.
    EXPECT_TRUE(records[0]["start"].is_null());
    EXPECT_EQ(records[0]["end"], "2026-12-16T00:00:00.000+01:00");
}

TEST_F(KonnexaLogUsage, ReadsTheDatabaseInTheUsersDataFolder) {
    // With no --database, the program looks in konnexa/verbrauch.sqlite under XDG_DATA_HOME.
    Set("XDG_DATA_HOME", (folder_ / "daten").string());
    WriteTwoDays((folder_ / "daten" / "konnexa" / "verbrauch.sqlite").string());
    Child child({"--usage", "--format", "csv"});
    ASSERT_EQ(child.Wait(), 0) << child.Err();
    // One total for each of the three programs.
    EXPECT_EQ(testing::ParseCsv(child.Out()).size(), 3u) << child.Out();
}

TEST_F(KonnexaLogUsage, ADatabaseThatCannotBeReadEndsWithAMessageAndStaysAsItWas) {
    {
        SqliteDatabase newer(database_, false, true);
        // Schema 5 is above the schema 1 this program knows.
        newer.Execute("PRAGMA user_version = 5");
    }
    const std::string damaged = (folder_ / "kaputt.sqlite").string();
    // 5000 bytes of 'x' are not an SQLite file.
    std::ofstream(damaged, std::ios::binary) << std::string(5000, 'x');
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {database_, "konnexa-log: Die Verbrauchsdatenbank \"" + database_ +
                        "\" stammt von einer neueren Version von Konnexa (Schema 5, diese Version "
                        "kennt Schema 1) und bleibt unverändert.\n"},
        {damaged, "konnexa-log: Die Verbrauchsdatenbank \"" + damaged +
                      "\" ist beschädigt: file is not a database.\n"},
    };
    for (const auto& c : cases) {
        const std::string before = ReadFile(c.path);
        Child child({"--usage", "--database", c.path});
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(child.Err(), c.message);
        EXPECT_EQ(child.Out(), "");
        // The report leaves either file byte for byte as it was.
        EXPECT_EQ(ReadFile(c.path), before);
    }
}

TEST_F(KonnexaLogUsage, ASpanThatEndsBeforeItStartsIsAWrongCall) {
    Child child(
        {"--usage", "--database", database_, "--since", "2026-12-16", "--until", "2026-12-15"});
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(child.Err(), "konnexa-log: Die Zeit von --since muss vor der von --until liegen.\n");
    // Refusing the span happens before any database is opened or created.
    EXPECT_FALSE(std::filesystem::exists(database_)) << "a report makes no database";
}

// The server of the usage counting's tests, a program of its own so that its connections have
// an owner to name; it tells its port on its standard output.
class LoopbackPeer {
public:
    // The peer's standard output is this pipe. The peer writes its port as four bytes in host
    // order, and fewer bytes throw.
    LoopbackPeer() {
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
        char* const argv[] = {const_cast<char*>(kPath.c_str()), nullptr};
        if (posix_spawn(&pid_, kPath.c_str(), &actions, nullptr, argv, environ) != 0) {
            throw std::runtime_error("spawn " + kPath);
        }
        posix_spawn_file_actions_destroy(&actions);
        close(report[1]);
        const Fd reader(report[0]);
        std::uint32_t port = 0;
        if (read(reader.get(), &port, sizeof port) != sizeof port) {
            throw std::runtime_error("no port from " + kPath);
        }
        port_ = static_cast<std::uint16_t>(port);
    }
    // The peer never ends by itself, so it is killed and reaped.
    ~LoopbackPeer() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t Port() const { return port_; }

    // Usage is recorded under this path, the owner of the peer's connections.
    static inline const std::string kPath = std::string(KONNEXA_BIN_DIR) + "/usage_loopback_peer";

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

// The JSON records of --usage whose program is path.
std::vector<nlohmann::json> UsageRecordsOf(const std::string& database, const std::string& path) {
    // Reads the whole database as JSON and keeps only the records whose program matches `path`.
    Child report({"--usage", "--database", database, "--format", "json"});
    EXPECT_EQ(report.Wait(), 0) << report.Err();
    std::vector<nlohmann::json> found;
    for (const auto& record : testing::ParseJsonLines(report.Out())) {
        if (record["program"] == path) {
            found.push_back(record);
        }
    }
    return found;
}

// A recording run counts the bytes of a program's long connection and of its short ones, each
// opened and closed between two refreshes, and keeps them when it is asked to end.
TEST_F(KonnexaLogUsage, RecordingKeepsTheBytesAProgramMovedOverLongAndShortConnections) {
    const LoopbackPeer peer;
    // The log goes to /dev/null. Only the database and the stats lines on standard error matter
    // here.
    Child log({"--record", "--database", database_, "--interval", "0.2", "--count", "0",
               "--numeric", "--stats", "--output", "/dev/null"});
    // The run has taken its first look before any traffic starts.
    ASSERT_TRUE(log.WaitForError("Aktualisierung 1:")) << log.Err();

    // One long connection, sent in parts with refreshes in between.
    constexpr std::uint64_t kLongRequest = 2 * 1024 * 1024 + 17;
    constexpr std::uint64_t kLongAnswer = 256 * 1024 + 3;
    OwnedFd longConnection = testing::ConnectToPeer(peer.Port());
    testing::AskPeer(longConnection.Get(), kLongRequest, kLongAnswer);
    const std::vector<char> chunk(512 * 1024, 'r');
    // 2097169 bytes go out as four parts of 524288 bytes and one of 17, each followed by 300 ms,
    // longer than one 0.2 s refresh.
    for (std::uint64_t left = kLongRequest; left > 0;) {
        const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        testing::SendAll(longConnection.Get(), chunk.data(), part);
        left -= part;
        std::this_thread::sleep_for(300ms);
    }
    testing::ReceiveAll(longConnection.Get(), kLongAnswer);
    std::this_thread::sleep_for(300ms);
    testing::FinishWithPeer(longConnection);

    // Short connections in quick succession, far more than refreshes pass meanwhile.
    constexpr int kShort = 40;
    std::uint64_t shortRequests = 0;
    std::uint64_t shortAnswers = 0;
    for (int i = 0; i < kShort; ++i) {
        // Sizes grow with i. For example, i = 0 asks 1000 and answers 20000, and i = 39 asks 2443
        // and answers 23939. Over all 40, the requests add to 68860 and the answers to 878780.
        const std::uint64_t request = 1000 + 37 * static_cast<std::uint64_t>(i);
        const std::uint64_t answer = 20000 + 101 * static_cast<std::uint64_t>(i);
        OwnedFd connection = testing::ConnectToPeer(peer.Port());
        testing::AskPeer(connection.Get(), request, answer);
        const std::vector<char> data(request, 's');
        testing::SendAll(connection.Get(), data.data(), data.size());
        testing::ReceiveAll(connection.Get(), answer);
        testing::FinishWithPeer(connection);
        // Every short connection also carries one peer header.
        shortRequests += testing::kPeerHeader + request;
        shortAnswers += answer;
    }

    // Ends that wait for their other side's are counted a second later at the latest.
    std::this_thread::sleep_for(1500ms);
    // SIGTERM is asked for after the last connection's ends have had time to be counted.
    kill(log.Pid(), SIGTERM);
    const int status = log.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal instead of ending";
    EXPECT_EQ(WEXITSTATUS(status), 0) << log.Err();
    EXPECT_EQ(log.Err().find("Verbrauchsdatenbank"), std::string::npos) << log.Err();
    // Closed at the end: everything is in the file itself.
    EXPECT_FALSE(std::filesystem::exists(database_ + "-wal")) << "the database was not closed";

    // Exactly one total is kept for the peer's program.
    const auto records = UsageRecordsOf(database_, LoopbackPeer::kPath);
    ASSERT_EQ(records.size(), 1u) << "no total of " << LoopbackPeer::kPath;
    // Seen as the peer, the answers are sent, and the headers and requests are received.
    EXPECT_EQ(records[0]["bytes_sent"].get<std::uint64_t>(), kLongAnswer + shortAnswers);
    EXPECT_EQ(records[0]["bytes_received"].get<std::uint64_t>(),
              testing::kPeerHeader + kLongRequest + shortRequests);
}

// Two recording runs on one database count the same connections: one writes, the other says so
// and takes over when the first ends, and every byte is kept once.
TEST_F(KonnexaLogUsage, TwoRecordingRunsOnOneDatabaseKeepEachByteOnce) {
    const LoopbackPeer peer;
    const std::vector<std::string> arguments = {"--record", "--database", database_,  "--interval",
                                                "0.2",      "--count",    "0",        "--numeric",
                                                "--stats",  "--output",   "/dev/null"};
    Child first(arguments);
    ASSERT_TRUE(first.WaitForError("Aktualisierung 1:")) << first.Err();
    Child second(arguments);
    // The second run reports that another running program writes the database.
    ASSERT_TRUE(second.WaitForError("anderen laufenden Programm")) << second.Err();

    // Moves request and answer over one connection, with refreshes passing meanwhile.
    const auto exchange = [&peer](std::uint64_t request, std::uint64_t answer) {
        OwnedFd connection = testing::ConnectToPeer(peer.Port());
        testing::AskPeer(connection.Get(), request, answer);
        std::this_thread::sleep_for(300ms);
        const std::vector<char> data(request, 'x');
        testing::SendAll(connection.Get(), data.data(), data.size());
        testing::ReceiveAll(connection.Get(), answer);
        std::this_thread::sleep_for(300ms);
        testing::FinishWithPeer(connection);
        // Ends that wait for their other side's are counted a second later at the latest.
        std::this_thread::sleep_for(1500ms);
    };
    // The first exchange happens while the first run writes.
    exchange(300'000, 70'000);
    kill(first.Pid(), SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Err();
    // The second takes over at its next refresh.
    std::this_thread::sleep_for(600ms);
    // By now the second run writes, and it counts this exchange.
    exchange(5'000, 900'000);
    kill(second.Pid(), SIGTERM);
    EXPECT_EQ(second.Wait(), 0) << second.Err();
    const std::string said = second.Err();
    const std::string message = "anderen laufenden Programm";
    // Searching again after the first hit shows the message was said only once.
    EXPECT_EQ(said.find(message, said.find(message) + 1), std::string::npos) << "said once";
    EXPECT_EQ(first.Err().find(message), std::string::npos) << first.Err();

    const auto records = UsageRecordsOf(database_, LoopbackPeer::kPath);
    ASSERT_EQ(records.size(), 1u) << "no total of " << LoopbackPeer::kPath;
    // Sent: 70000 + 900000 = 970000. Received: two headers plus 300000 + 5000.
    EXPECT_EQ(records[0]["bytes_sent"].get<std::uint64_t>(), 70'000u + 900'000u);
    EXPECT_EQ(records[0]["bytes_received"].get<std::uint64_t>(),
              2 * testing::kPeerHeader + 300'000u + 5'000u);
}

// A run that ends after its count keeps what it counted, whatever it logs and in which format.
TEST_F(KonnexaLogUsage, ARunThatEndsByItsCountKeepsWhatItCounted) {
    // This test binary owns both ends, so its totals are the ones checked.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const Fd listener = Listen();
    const Connection connection = Connect(listener);
    // Moved before any run: no run counts it.
    testing::SendAll(connection.client.get(), "vorab", 5);
    // The five bytes are fully received before any run starts.
    testing::ReceiveAll(connection.server.get(), 5);

    // Each run logs in another way; all of them record into the same database.
    const std::vector<std::vector<std::string>> runs = {
        {"--format", "csv", "--output", (folder_ / "liste.csv").string()},
        {"--by-process", "--format", "json"},
        {"--events", "--format", "text"},
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Five refreshes at 0.5 s, so each run ends by its count and not by a signal.
        std::vector<std::string> arguments = {"--record", "--database", database_,
                                              "--count",  "5",          "--interval",
                                              "0.5",      "--numeric",  "--stats"};
        arguments.insert(arguments.end(), runs[i].begin(), runs[i].end());
        Child log(arguments);
        // The connection is open when the run begins: what it moves during the run counts.
        ASSERT_TRUE(log.WaitForError("Aktualisierung 1:")) << log.Err();
        // Five bytes are sent and received while the run is going.
        testing::SendAll(connection.client.get(), "hallo", 5);
        testing::ReceiveAll(connection.server.get(), 5);
        const int status = log.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log.Err();
        EXPECT_EQ(log.Err().find("Verbrauchsdatenbank"), std::string::npos) << log.Err();

        const auto records = UsageRecordsOf(database_, self);
        ASSERT_EQ(records.size(), 1u) << runs[i][0];
        // Each run adds 5 bytes each way to the totals kept before, so the third run shows 15.
        EXPECT_EQ(records[0]["bytes_sent"].get<std::uint64_t>(), 5 * (i + 1)) << runs[i][0];
        EXPECT_EQ(records[0]["bytes_received"].get<std::uint64_t>(), 5 * (i + 1)) << runs[i][0];
    }
}

// A database that cannot be used is told once; the log is written all the same.
TEST_F(KonnexaLogUsage, ADatabaseThatCannotBeUsedIsToldAndTheLogRunsOn) {
    // A folder where the database file should be cannot be opened as one.
    const std::string folder = (folder_ / "ordner.sqlite").string();
    std::filesystem::create_directories(folder);
    {
        SqliteDatabase newer(database_, false, true);
        newer.Execute("PRAGMA user_version = 5");
    }
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {folder,
         "konnexa-log: Die Verbrauchsdatenbank \"" + folder + "\" kann nicht geschrieben werden: "},
        {database_, "konnexa-log: Die Verbrauchsdatenbank \"" + database_ +
                        "\" stammt von einer neueren Version von Konnexa (Schema 5, diese Version "
                        "kennt Schema 1) und bleibt unverändert. Der Verbrauch wird bis zum Ende "
                        "des Programms nicht gespeichert.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A directory has no content to compare, so its check is that it is still a directory.
        const std::string before = std::filesystem::is_regular_file(c.path) ? ReadFile(c.path) : "";
        // Traffic while it runs, so that there is something to keep.
        const Fd listener = Listen();
        // Five bytes wait on the open connection while the run goes, giving it something to
        // record.
        const Connection connection = Connect(listener);
        testing::SendAll(connection.client.get(), "hallo", 5);
        // Three refreshes, so three blocks are expected whatever the database does.
        Child log({"--record", "--database", c.path, "--interval", "0.2", "--count", "3",
                   "--numeric", "--no-udp"});
        const int status = log.Wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(Blocks(log.Out()).size(), 3u) << log.Out();
        // The message starts the error output.
        EXPECT_EQ(log.Err().rfind(c.message, 0), 0u) << log.Err();
        // It is a single line, so it was told once.
        EXPECT_EQ(std::count(log.Err().begin(), log.Err().end(), '\n'), 1) << log.Err();
        if (!before.empty()) {
            EXPECT_EQ(ReadFile(c.path), before);
        } else {
            EXPECT_TRUE(std::filesystem::is_directory(c.path));
        }
    }
}

}  // namespace
}  // namespace konnexa

#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/endpoint_rows.h"
#include "platform/linux/owned_fd.h"

namespace konnexa::testing {

// An IPv4 endpoint in the encoding of the endpoint rows.
struct Endpoint {
    std::uint32_t address = 0;
    std::uint32_t port = 0;
};

inline const std::uint32_t kLoopback1 = AddressFromOctets(127, 0, 0, 1);
inline const std::uint32_t kLoopback2 = AddressFromOctets(127, 0, 0, 2);
inline const std::uint32_t kLoopback3 = AddressFromOctets(127, 0, 0, 3);

// This test program's process id: the owner of every socket it opens.
inline const std::uint32_t kThisProcess = static_cast<std::uint32_t>(::getpid());

// The rows with their socket identities left out, to compare them with rows made by hand.
template <typename Row>
std::vector<Row> WithoutIdentities(std::vector<Row> rows) {
    for (Row& row : rows) {
        row.socketId = 0;
    }
    return rows;
}

// A TCP socket listening on address with a port of the kernel's choice.
OwnedFd ListenTcp(std::uint32_t address);
// A UDP socket bound to address with a port of the kernel's choice.
OwnedFd BindUdp(std::uint32_t address);

// Sockets of the IPv6 family bound to address ("::", "::1", ...) with a port of the kernel's
// choice; v6Only sets IPV6_V6ONLY, without which a socket on :: takes IPv4 as well.
OwnedFd ListenTcp6(const char* address, bool v6Only);
OwnedFd BindUdp6(const char* address, bool v6Only);

// The endpoints of a socket of either family; an IPv6 address gives the IPv4 address of its
// mapped form, and 0 for any other.
Endpoint LocalEndpoint(int fd);
Endpoint RemoteEndpoint(int fd);

// Both ends of an established TCP connection.
struct ConnectedPair {
    OwnedFd client;
    OwnedFd server;
};

// Connects to the listener over IPv4 (to 127.0.0.1 when it listens on every address), from
// clientAddress when it is not 0, and accepts the connection.
ConnectedPair ConnectTo(int listenerFd, std::uint32_t clientAddress = 0);

// Connects to an IPv6 listener over IPv6 on ::1 and accepts the connection.
ConnectedPair ConnectTo6(int listenerFd);

// The IPv6 address bytes of a socket's own and its peer's side.
Ipv6Bytes LocalAddress6(int fd);
Ipv6Bytes RemoteAddress6(int fd);

// The rows of both sides of an IPv6 connection: state, addresses and ports, pid left 0.
Tcp6EndpointRow ClientRow6(const ConnectedPair& pair, std::uint32_t state);
Tcp6EndpointRow ServerRow6(const ConnectedPair& pair, std::uint32_t state);

// The key of the client's side of a connection: its state and four fields, pid left 0.
TcpEndpointRow ClientRow(const ConnectedPair& pair, std::uint32_t state);
TcpEndpointRow ServerRow(const ConnectedPair& pair, std::uint32_t state);

// Sends all of size bytes from one end of a connection and reads them at the other.
void Transfer(int from, int to, std::size_t size);

// The errno of a receive on fd, waiting until one arrives; 0 when it returned data or the end
// of the stream, -1 when the deadline passed with nothing.
int ReceiveError(int fd, std::chrono::milliseconds deadline = std::chrono::seconds(20));

// Polls condition until it holds or the deadline passes; whether it held.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(20));

// What a child process gets: where to write its reports, and where the test's signals arrive
// (its end is reached when the test lets the child and any process it started go).
struct ChildChannels {
    int reportFd = -1;
    int commandFd = -1;
};

// Writes a 32-bit value from a child to its parent.
void ReportValue(int reportFd, std::uint32_t value);

// Blocks until the test signals the child once more.
void WaitForSignal(int commandFd);

// Blocks until the test lets the children go.
void WaitForRelease(int commandFd);

// A child process that runs body and then waits until the test lets it go. Destroying the
// handle ends and reaps the child and releases any process it started.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<void(ChildChannels)>& body);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t Pid() const { return pid_; }
    // Reads the next 32-bit value the child wrote to reportFd.
    std::uint32_t ReadValue();
    // Lets the child go on past WaitForSignal.
    void Signal();
    // Waits for a child that ends by itself and reaps it.
    void WaitForExit();

private:
    pid_t pid_ = -1;
    OwnedFd reports_;
    OwnedFd commands_;
};

// A folder that is removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace konnexa::testing

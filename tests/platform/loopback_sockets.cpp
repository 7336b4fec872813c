/*
 * Test helpers that open real sockets of both families on loopback addresses, read their endpoints
 * back into the encoding of the endpoint rows, and build the rows a connected pair should produce.
 * Every system call is checked by Require, which throws a runtime_error carrying errno, so a
 * failed setup ends the test at that point. ChildProcess forks a child joined to the parent by two
 * pipes: the child writes 32-bit values into the report pipe and blocks on the command pipe until
 * the parent writes to it or closes it. TempDir creates a unique folder under the system temp path
 * and removes it on destruction.
 */
#include "loopback_sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/linux/kernel_socket.h"

namespace konnexa::testing {

namespace {

// Only the port is put into network order here; the address goes through AddressFieldToBytes,
// which turns the row encoding into the bytes of s_addr.
sockaddr_in SocketAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    AddressFieldToBytes(address, &socketAddress.sin_addr.s_addr);
    return socketAddress;
}

// The inverse of SocketAddress: the address bytes back to the address field, and the port from
// network order into the row's port field.
Endpoint EndpointOf(const sockaddr_in& socketAddress) {
    return {AddressFieldFromBytes(&socketAddress.sin_addr.s_addr),
            PortField(ntohs(socketAddress.sin_port))};
}

// An address of either family; an IPv6 one gives the IPv4 address of its mapped form (and 0
// for ::, which is all the tests use otherwise).
Endpoint EndpointOf(const sockaddr_storage& socketAddress) {
    if (socketAddress.ss_family == AF_INET6) {
        sockaddr_in6 address6{};
        std::memcpy(&address6, &socketAddress, sizeof address6);
        const bool mapped = IN6_IS_ADDR_V4MAPPED(&address6.sin6_addr);
        return {mapped ? AddressFieldFromBytes(&address6.sin6_addr.s6_addr[12]) : 0,
                PortField(ntohs(address6.sin6_port))};
    }
    // Every family other than AF_INET6 is read as IPv4.
    sockaddr_in address{};
    std::memcpy(&address, &socketAddress, sizeof address);
    return EndpointOf(address);
}

// errno is read when the message is built, so this must come straight after the failing call; the
// message is the name, ": " and the errno number.
void Require(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(std::string(what) + ": " + std::to_string(errno));
    }
}

// Port 0 lets the kernel choose one; LocalEndpoint reads the chosen port back.
OwnedFd BoundSocket(int type, std::uint32_t address) {
    OwnedFd fd(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
    Require(fd.Valid(), "socket");
    const sockaddr_in local = SocketAddress(address, 0);
    Require(::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0, "bind");
    return fd;
}

}  // namespace

OwnedFd ListenTcp(std::uint32_t address) {
    OwnedFd fd = BoundSocket(SOCK_STREAM, address);
    // A backlog of 16; ConnectTo accepts each connection right after connecting, so the backlog
    // never holds more than one.
    Require(::listen(fd.Get(), 16) == 0, "listen");
    return fd;
}

OwnedFd BindUdp(std::uint32_t address) {
    return BoundSocket(SOCK_DGRAM, address);
}

// IPV6_V6ONLY is set in both cases, so the result does not depend on the system's default; the
// zeroed sockaddr_in6 leaves port 0 and scope id 0.
OwnedFd BoundSocket6(int type, const char* address, bool v6Only) {
    OwnedFd fd(::socket(AF_INET6, type | SOCK_CLOEXEC, 0));
    Require(fd.Valid(), "socket");
    const int only = v6Only ? 1 : 0;
    Require(::setsockopt(fd.Get(), IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only) == 0,
            "IPV6_V6ONLY");
    sockaddr_in6 local{};
    local.sin6_family = AF_INET6;
    // inet_pton returns 1 only for a valid IPv6 literal.
    Require(::inet_pton(AF_INET6, address, &local.sin6_addr) == 1, "inet_pton");
    Require(::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0, "bind");
    return fd;
}

OwnedFd ListenTcp6(const char* address, bool v6Only) {
    OwnedFd fd = BoundSocket6(SOCK_STREAM, address, v6Only);
    Require(::listen(fd.Get(), 16) == 0, "listen");
    return fd;
}

OwnedFd BindUdp6(const char* address, bool v6Only) {
    return BoundSocket6(SOCK_DGRAM, address, v6Only);
}

Endpoint LocalEndpoint(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    Require(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0, "getsockname");
    return EndpointOf(address);
}

Endpoint RemoteEndpoint(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    Require(::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0, "getpeername");
    return EndpointOf(address);
}

ConnectedPair ConnectTo(int listenerFd, std::uint32_t clientAddress) {
    ConnectedPair pair;
    // With clientAddress 0 the client is left unbound, and connect picks its source address and
    // port.
    if (clientAddress != 0) {
        pair.client = BoundSocket(SOCK_STREAM, clientAddress);
    } else {
        pair.client.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        Require(pair.client.Valid(), "socket");
    }
    const Endpoint listener = LocalEndpoint(listenerFd);
    // A listener on :: (or 0.0.0.0) is reached on 127.0.0.1.
    const sockaddr_in remote = SocketAddress(listener.address != 0 ? listener.address : kLoopback1,
                                             PortNumber(listener.port));
    Require(::connect(pair.client.Get(), reinterpret_cast<const sockaddr*>(&remote),
                      sizeof remote) == 0,
            "connect");
    // Blocking connect returns once the connection is established, so accept4 finds it waiting and
    // does not block.
    pair.server.Reset(::accept4(listenerFd, nullptr, nullptr, SOCK_CLOEXEC));
    Require(pair.server.Valid(), "accept");
    return pair;
}

// Only the listener's port is used; the target is always ::1.
ConnectedPair ConnectTo6(int listenerFd) {
    ConnectedPair pair;
    pair.client.Reset(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    Require(pair.client.Valid(), "socket");
    sockaddr_in6 remote{};
    remote.sin6_family = AF_INET6;
    remote.sin6_port = htons(PortNumber(LocalEndpoint(listenerFd).port));
    remote.sin6_addr = in6addr_loopback;
    Require(::connect(pair.client.Get(), reinterpret_cast<const sockaddr*>(&remote),
                      sizeof remote) == 0,
            "connect");
    pair.server.Reset(::accept4(listenerFd, nullptr, nullptr, SOCK_CLOEXEC));
    Require(pair.server.Valid(), "accept");
    return pair;
}

namespace {

// Expects an IPv6-family socket; only the 16 address bytes are copied, and ports are read through
// LocalEndpoint and RemoteEndpoint.
Ipv6Bytes Address6Of(int fd, bool peer) {
    sockaddr_in6 address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    Require((peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) == 0,
            "getsockname");
    Ipv6Bytes bytes{};
    std::memcpy(bytes.data(), &address.sin6_addr, bytes.size());
    return bytes;
}

// Fields not set here, the owning pid among them, keep the row's defaults.
Tcp6EndpointRow Row6(int fd, std::uint32_t state) {
    Tcp6EndpointRow row;
    row.ucLocalAddr = Address6Of(fd, false);
    row.dwLocalPort = LocalEndpoint(fd).port;
    row.ucRemoteAddr = Address6Of(fd, true);
    row.dwRemotePort = RemoteEndpoint(fd).port;
    row.dwState = state;
    return row;
}

}  // namespace

Ipv6Bytes LocalAddress6(int fd) {
    return Address6Of(fd, false);
}

Ipv6Bytes RemoteAddress6(int fd) {
    return Address6Of(fd, true);
}

Tcp6EndpointRow ClientRow6(const ConnectedPair& pair, std::uint32_t state) {
    return Row6(pair.client.Get(), state);
}

Tcp6EndpointRow ServerRow6(const ConnectedPair& pair, std::uint32_t state) {
    return Row6(pair.server.Get(), state);
}

// Aggregate order: state, local address and port, remote address and port, then a pid of 0.
TcpEndpointRow ClientRow(const ConnectedPair& pair, std::uint32_t state) {
    const Endpoint local = LocalEndpoint(pair.client.Get());
    const Endpoint remote = RemoteEndpoint(pair.client.Get());
    return {state, local.address, local.port, remote.address, remote.port, 0};
}

TcpEndpointRow ServerRow(const ConnectedPair& pair, std::uint32_t state) {
    const Endpoint local = LocalEndpoint(pair.server.Get());
    const Endpoint remote = RemoteEndpoint(pair.server.Get());
    return {state, local.address, local.port, remote.address, remote.port, 0};
}

// The condition runs before the time check, so it is tried at least once even with a zero
// deadline; polling every 20 ms can overrun the deadline by up to one interval.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Sending and receiving alternate without blocking, so a size beyond the socket buffers still
// completes: sends stall until receives drain the other end. The received data is discarded.
void Transfer(int from, int to, std::size_t size) {
    const std::vector<char> data(size, 'k');
    std::vector<char> in(65536);
    std::size_t sent = 0;
    std::size_t received = 0;
    while (sent < size || received < size) {
        if (sent < size) {
            const ssize_t n = ::send(from, data.data() + sent, size - sent, MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            }
        }
        const ssize_t r = ::recv(to, in.data(), in.size(), MSG_DONTWAIT);
        if (r > 0) {
            received += static_cast<std::size_t>(r);
        }
    }
}

// A received byte, which is consumed, or an end of stream both give 0; EAGAIN keeps polling; any
// other errno ends the wait and is returned.
int ReceiveError(int fd, std::chrono::milliseconds deadline) {
    int error = -1;
    WaitUntil(
        [&] {
            char byte;
            if (::recv(fd, &byte, 1, MSG_DONTWAIT) >= 0) {
                error = 0;
                return true;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return false;
            }
            error = errno;
            return true;
        },
        deadline);
    return error;
}

// Returns after one byte, at end of stream, or on any error other than EINTR.
void WaitForSignal(int commandFd) {
    char byte;
    while (::read(commandFd, &byte, 1) < 0 && errno == EINTR) {
    }
}

// Discards bytes from Signal until end of stream, which arrives once no process holds the command
// pipe's write end open.
void WaitForRelease(int commandFd) {
    char byte;
    for (;;) {
        const ssize_t got = ::read(commandFd, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR)) {
            return;
        }
    }
}

// The child closes its copy of the command write end before body runs, so the parent alone holds
// it and closing it releases the child; the parent closes the report write end, so ReadValue sees
// end of stream when the child dies.
ChildProcess::ChildProcess(const std::function<void(ChildChannels)>& body) {
    int reportPipe[2];
    int commandPipe[2];
    Require(::pipe2(reportPipe, O_CLOEXEC) == 0 && ::pipe2(commandPipe, O_CLOEXEC) == 0, "pipe");
    pid_ = ::fork();
    Require(pid_ >= 0, "fork");
    if (pid_ == 0) {
        ::close(reportPipe[0]);
        ::close(commandPipe[1]);
        // A failure in the child must not go on into the rest of the test program.
        try {
            // Exit codes: 2 when body throws, 3 when ReportValue fails, 0 after release; _exit
            // skips the destructors of the copied test program's objects.
            body({reportPipe[1], commandPipe[0]});
        } catch (...) {
            ::_exit(2);
        }
        WaitForRelease(commandPipe[0]);
        ::_exit(0);
    }
    ::close(reportPipe[1]);
    ::close(commandPipe[0]);
    reports_.Reset(reportPipe[0]);
    commands_.Reset(commandPipe[1]);
}

// Kills even a child that is only waiting for release; after WaitForExit pid_ is -1 and nothing is
// done. commands_ closes after this body, releasing processes the child started that wait on the
// pipe.
ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

// Each byte lets exactly one WaitForSignal return.
void ChildProcess::Signal() {
    const char byte = 1;
    Require(::write(commands_.Get(), &byte, 1) == 1, "signal child");
}

// The exit status is not kept; pid_ -1 keeps the destructor from killing a reaped pid.
void ChildProcess::WaitForExit() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

// Reads the four bytes in host order, possibly in pieces; an end of stream before all four arrive
// throws.
std::uint32_t ChildProcess::ReadValue() {
    std::uint32_t value = 0;
    std::size_t got = 0;
    while (got < sizeof value) {
        const ssize_t part =
            ::read(reports_.Get(), reinterpret_cast<char*>(&value) + got, sizeof value - got);
        if (part < 0 && errno == EINTR) {
            continue;
        }
        Require(part > 0, "read from child");
        got += static_cast<std::size_t>(part);
    }
    return value;
}

// A short write ends the child with code 3, so a parent's ReadValue then throws.
void ReportValue(int reportFd, std::uint32_t value) {
    if (::write(reportFd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
        ::_exit(3);
    }
}

// mkdtemp replaces the XXXXXX in the string's own buffer and creates the folder.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "konnexa-test-XXXXXX").string();
    Require(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    path_ = pattern;
}

// Errors are swallowed so that the destructor never throws.
TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace konnexa::testing

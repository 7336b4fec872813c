// Whether the listener of connection ends keeps up: opens and closes loopback connections at a
// steady rate (5,000 a second for 3 seconds unless told otherwise: connection_end_bench [rate]
// [seconds]), each moving a byte each way, takes the ends every 100 ms as refreshes would, and
// prints how many of the listening side's ends it saw and how many the kernel dropped.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/linux/owned_fd.h"
#include "platform/linux/tcp_destroy_listener.h"

namespace {

using Clock = std::chrono::steady_clock;

// Running totals over every Take: all ends seen, the ends on the listening socket's side, and the
// notifications reported lost.
struct Taken {
    std::uint64_t ends = 0;
    std::uint64_t listenerSide = 0;
    std::uint64_t lost = 0;
};

// Drains the ends gathered since the last call. An end counts as the listening side's when its
// local port equals the server's port, which only accepted sockets share.
void Take(konnexa::TcpDestroyListener& listener, std::uint32_t portField, Taken& taken) {
    const konnexa::ConnectionEnds ends = listener.TakeEnds();
    taken.lost += ends.lost;
    taken.ends += ends.ends.size();
    for (const konnexa::ConnectionEnd& end : ends.ends) {
        taken.listenerSide += end.localPort == portField ? 1 : 0;
    }
}

// Makes one loopback connection that moves a byte each way. It returns false when connect or any
// of the four transfers fails, and the client closes on return, after the server.
bool Exchange(const sockaddr_in& address, int listenerFd) {
    const konnexa::OwnedFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return false;
    }
    konnexa::OwnedFd server(::accept4(listenerFd, nullptr, nullptr, SOCK_CLOEXEC));
    char byte = 'e';
    const bool moved =
        ::send(client.Get(), &byte, 1, 0) == 1 && ::recv(server.Get(), &byte, 1, 0) == 1 &&
        ::send(server.Get(), &byte, 1, 0) == 1 && ::recv(client.Get(), &byte, 1, 0) == 1;
    server.Reset();  // the listening side closes first and keeps the TIME_WAIT
    return moved;
}

}  // namespace

int main(int argc, char** argv) {
    const long rate = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5000;
    const long seconds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 3;
    // strtol gives 0 for text that is not a number, and the range check rejects that.
    if (rate <= 0 || rate > 50000 || seconds <= 0 || seconds > 60) {
        std::fprintf(stderr, "usage: connection_end_bench [rate 1-50000] [seconds 1-60]\n");
        return 2;
    }

    // The listener starts before any connection is made, so every end of the run comes after it.
    konnexa::TcpDestroyListener listener;
    if (!listener.Start()) {
        std::fprintf(stderr, "cannot listen to connection ends (errno %d)\n",
                     listener.StartError());
        return 1;
    }
    const konnexa::OwnedFd server(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0 takes a free port, and getsockname writes that port back into address,
    // which every Exchange then connects to.
    if (::bind(server.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server.Get(), 512) != 0 ||
        ::getsockname(server.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("listener");
        return 1;
    }
    // Swaps the two bytes of the host-order port to match the ends' localPort, so port 40000
    // (0x9C40) gives 0x409C.
    const std::uint32_t portField =
        ((ntohs(address.sin_port) & 0xFFu) << 8) | (ntohs(address.sin_port) >> 8);

    Taken taken;
    std::uint64_t made = 0;
    std::uint64_t failed = 0;
    const auto start = Clock::now();
    const auto stop = start + std::chrono::seconds(seconds);
    auto nextTake = start + std::chrono::milliseconds(100);
    for (auto now = start; now < stop; now = Clock::now()) {
        const double elapsed = std::chrono::duration<double>(now - start).count();
        // This is the number of connections due so far: at 5,000 a second and 0.25 s in, 1,250.
        // Failures count toward it, so they are not made up.
        const auto due = static_cast<std::uint64_t>(elapsed * static_cast<double>(rate));
        if (made + failed >= due) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        } else {
            (Exchange(address, server.Get()) ? made : failed) += 1;
        }
        if (now >= nextTake) {
            Take(listener, portField, taken);
            // Stepping from the last due time keeps the takes on a 100 ms grid, and after a slow
            // exchange they run on consecutive passes until they catch up.
            nextTake += std::chrono::milliseconds(100);
        }
    }
    // Measured before settling, so the printed rate covers only the generating loop.
    const double generated = std::chrono::duration<double>(Clock::now() - start).count();
    // The last ends follow within moments.
    const auto settle = Clock::now() + std::chrono::seconds(2);
    // Polls for up to two more seconds and stops once every made connection's listening-side end
    // has been seen.
    while (taken.listenerSide < made && Clock::now() < settle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Take(listener, portField, taken);
    }

    std::printf("connections closed:      %llu in %.2f s (%.0f/s), %llu failed\n",
                static_cast<unsigned long long>(made), generated,
                static_cast<double>(made) / generated, static_cast<unsigned long long>(failed));
    std::printf("listening side's ends:   %llu seen of %llu\n",
                static_cast<unsigned long long>(taken.listenerSide),
                static_cast<unsigned long long>(made));
    std::printf("all ends seen:           %llu (both sides, and other programs')\n",
                static_cast<unsigned long long>(taken.ends));
    std::printf("notifications lost:      %llu\n", static_cast<unsigned long long>(taken.lost));
    // Succeeds only when every listening-side end arrived and nothing was lost.
    return taken.listenerSide == made && taken.lost == 0 ? 0 : 1;
}

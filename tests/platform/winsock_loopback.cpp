#include "winsock_loopback.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <initializer_list>

namespace konnexa {
namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

std::uint16_t LocalPort(SOCKET socket) {
    sockaddr_in address{};
    int length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

}  // namespace

LoopbackSockets::LoopbackSockets() {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return;
    }
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    client_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    udp_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (listener_ == INVALID_SOCKET || client_ == INVALID_SOCKET || udp_ == INVALID_SOCKET) {
        return;
    }
    // Port 0 makes bind pick a free port, so the listener and the UDP socket each get their own
    // port from this one address.
    sockaddr_in any = Loopback(0);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
        listen(listener_, 4) != 0 ||
        bind(udp_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        return;
    }
    listenerPort = LocalPort(listener_);
    udpPort = LocalPort(udp_);
    sockaddr_in target = Loopback(listenerPort);
    if (connect(client_, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        return;
    }
    // The blocking connect has already finished, so the connection waits in the listener's backlog
    // and accept returns it without waiting.
    accepted_ = accept(listener_, nullptr, nullptr);
    clientPort = LocalPort(client_);
    // LocalPort gives 0 when getsockname fails, so a port of 0 here means that step failed.
    ready_ = accepted_ != INVALID_SOCKET && listenerPort != 0 && clientPort != 0 && udpPort != 0;
}

LoopbackSockets::~LoopbackSockets() {
    for (const auto socket : {accepted_, client_, listener_, udp_}) {
        if (socket != INVALID_SOCKET) {
            closesocket(socket);
        }
    }
    WSACleanup();
}

}  // namespace konnexa

#pragma once

#include <cstdint>

namespace konnexa {

// Sockets of the test's own on 127.0.0.1, through the socket layer (started by the holder).
class LoopbackSockets {
public:
    LoopbackSockets();
    ~LoopbackSockets();
    LoopbackSockets(const LoopbackSockets&) = delete;
    LoopbackSockets& operator=(const LoopbackSockets&) = delete;

    bool Ready() const { return ready_; }

    // Ports in host byte order.
    std::uint16_t listenerPort = 0;
    std::uint16_t clientPort = 0;
    std::uint16_t udpPort = 0;

private:
    bool ready_ = false;
    std::uintptr_t listener_ = ~std::uintptr_t{0};
    std::uintptr_t client_ = ~std::uintptr_t{0};
    std::uintptr_t accepted_ = ~std::uintptr_t{0};
    std::uintptr_t udp_ = ~std::uintptr_t{0};
};

}  // namespace konnexa

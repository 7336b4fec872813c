#include "platform/listening_socket.h"

#include <sys/socket.h>

namespace konnexa {

void MakeListeningSocketExclusive(std::uintptr_t socket) {
    // SO_REUSEADDR alone lets a port in TIME_WAIT be bound again; SO_REUSEPORT, which would let
    // a second listener share the port, stays off.
    const int yes = 1;
    ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace konnexa

#include "platform/listening_socket.h"

#include <winsock2.h>

namespace konnexa {

void MakeListeningSocketExclusive(std::uintptr_t socket) {
    // Without it, another program could bind the same port with SO_REUSEADDR and take over its
    // connections.
    const BOOL yes = TRUE;
    ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&yes), sizeof yes);
}

}  // namespace konnexa

#pragma once

#include <cstdint>

namespace konnexa {

// Readies a new TCP socket before it is bound to listen: an address that a closed connection
// still waits on may be bound again, but no other socket, of this user or another, may listen on
// the same address and port beside it.
void MakeListeningSocketExclusive(std::uintptr_t socket);

}  // namespace konnexa

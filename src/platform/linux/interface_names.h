#pragma once

#include <cstdint>
#include <string>

namespace konnexa {

// The name of the interface with an index, as an address text shows it after "%"; the number
// itself where no interface has it.
std::string InterfaceZoneName(std::uint32_t interfaceIndex);

}  // namespace konnexa

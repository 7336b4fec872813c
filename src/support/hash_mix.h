#pragma once

#include <cstdint>

namespace konnexa {

// Spreads every bit of a value over the whole word (the finaliser of splitmix64), so that keys
// that differ in a few bits land in different buckets of a hash table.
constexpr std::uint64_t MixBits(std::uint64_t value) {
    value ^= value >> 30;
    value *= 0xBF58476D1CE4E5B9ull;
    value ^= value >> 27;
    value *= 0x94D049BB133111EBull;
    value ^= value >> 31;
    return value;
}

}  // namespace konnexa

#pragma once

#include <cstdio>
#include <cstdlib>

namespace konnexa {

// Stops the fuzzer with a message when a property of the code under test does not hold; the
// fuzzer then keeps the input that broke it.
inline void FuzzCheck(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "Property broken: %s\n", property);
        std::abort();
    }
}

}  // namespace konnexa

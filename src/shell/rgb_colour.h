#pragma once

#include <cstdint>

namespace konnexa {

// A colour as the front ends paint it.
struct RgbColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

}  // namespace konnexa

#pragma once

#include <cstdint>
#include <string>

namespace konnexa {

// A data rate in bytes per second as a German text in the unit that fits: "0 B/s", "850 B/s",
// "1,2 kB/s", "80 kB/s", "1,2 MB/s", "3,4 GB/s". Units step by 1000; below ten units one
// decimal (with a comma) is shown, from ten on whole numbers with grouped digits. A negative
// or non-finite rate reads as 0.
std::string FormatRate(double bytesPerSecond);

// An amount of bytes in the same units and the same number format: "850 B", "1,2 MB".
std::string FormatByteAmount(std::uint64_t bytes);

}  // namespace konnexa

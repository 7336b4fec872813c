#include "support/format_rate.h"

#include <array>
#include <cmath>
#include <string_view>

#include "support/format_count.h"

namespace konnexa {

std::string FormatRate(double bytesPerSecond) {
    static constexpr std::array<std::string_view, 5> kUnits = {" B/s", " kB/s", " MB/s", " GB/s",
                                                               " TB/s"};
    double value = std::isfinite(bytesPerSecond) && bytesPerSecond > 0 ? bytesPerSecond : 0.0;
    std::size_t unit = 0;
    // The unit is chosen after rounding, so that 999.7 B/s reads "1,0 kB/s", not "1.000 B/s".
    for (;;) {
        const bool decimal = unit > 0 && value < 9.95;
        const double shown = decimal ? std::round(value * 10.0) / 10.0 : std::round(value);
        if (shown >= 1000.0 && unit + 1 < kUnits.size()) {
            value /= 1000.0;
            ++unit;
            continue;
        }
        if (decimal) {
            const auto tenths = static_cast<long long>(std::llround(value * 10.0));
            return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) +
                   std::string(kUnits[unit]);
        }
        return FormatCount(static_cast<std::int64_t>(shown)) + std::string(kUnits[unit]);
    }
}

}  // namespace konnexa

/*
 * Formats rates and byte amounts through one routine that divides by 1000 until the rounded number
 * fits its unit, showing one comma decimal below ten of a unit above bytes and dot-grouped whole
 * numbers otherwise.
 */
#include "support/format_rate.h"

#include <array>
#include <cmath>
#include <string_view>

#include "support/format_count.h"

namespace konnexa {

namespace {

using Units = std::array<std::string_view, 5>;

std::string FormatInUnits(double amount, const Units& units) {
    // Negative, NaN and infinite amounts all read as 0.
    double value = std::isfinite(amount) && amount > 0 ? amount : 0.0;
    std::size_t unit = 0;
    // The unit is chosen after rounding, so that 999.7 B/s reads "1,0 kB/s", not "1.000 B/s".
    for (;;) {
        // Bytes never get a decimal. At 9.95 one-decimal rounding would give "10,0", so 9.96 kB/s
        // is shown whole as "10 kB/s".
        const bool decimal = unit > 0 && value < 9.95;
        const double shown = decimal ? std::round(value * 10.0) / 10.0 : std::round(value);
        // The last unit never steps further, so its number just grows with grouped digits: "1.234
        // TB".
        if (shown >= 1000.0 && unit + 1 < units.size()) {
            value /= 1000.0;
            ++unit;
            continue;
        }
        if (decimal) {
            const auto tenths = static_cast<long long>(std::llround(value * 10.0));
            return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) +
                   std::string(units[unit]);
        }
        return FormatCount(static_cast<std::int64_t>(shown)) + std::string(units[unit]);
    }
}

}  // namespace

std::string FormatRate(double bytesPerSecond) {
    static constexpr Units kRateUnits = {" B/s", " kB/s", " MB/s", " GB/s", " TB/s"};
    return FormatInUnits(bytesPerSecond, kRateUnits);
}

std::string FormatByteAmount(std::uint64_t bytes) {
    static constexpr Units kByteUnits = {" B", " kB", " MB", " GB", " TB"};
    return FormatInUnits(static_cast<double>(bytes), kByteUnits);
}

}  // namespace konnexa

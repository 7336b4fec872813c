#include "support/format_count.h"

namespace konnexa {

namespace {

// The digits of plain after its first signLength characters, grouped by three.
std::string Grouped(const std::string& plain, std::size_t signLength) {
    const std::size_t digits = plain.size() - signLength;
    std::string grouped = plain.substr(0, signLength);
    for (std::size_t i = 0; i < digits; ++i) {
        if (i != 0 && (digits - i) % 3 == 0) {
            grouped += '.';
        }
        grouped += plain[signLength + i];
    }
    return grouped;
}

}  // namespace

std::string FormatCount(std::int64_t value) {
    return Grouped(std::to_string(value), value < 0 ? 1 : 0);
}

std::string FormatUnsignedCount(std::uint64_t value) {
    return Grouped(std::to_string(value), 0);
}

}  // namespace konnexa

#include "support/format_count.h"

namespace konnexa {

std::string FormatCount(std::int64_t value) {
    const std::string plain = std::to_string(value);
    const std::size_t signLength = (value < 0) ? 1 : 0;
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

}  // namespace konnexa

#include <cstring>
#include <string>

#include "platform/platform_error.h"

namespace konnexa {

std::string SystemErrorText(std::uint32_t code) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not live in the buffer.
    std::string text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

}  // namespace konnexa

/*
 * Turns a Windows error code into its system message in UTF-8, with trailing control characters,
 * spaces and full stops removed; a code with no message gives an empty string.
 */
#include <windows.h>

#include <string>

#include "platform/platform_error.h"
#include "platform/windows/wide_text.h"

namespace konnexa {

std::string SystemErrorText(std::uint32_t code) {
    wchar_t buffer[1024];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    std::string text = Utf8FromWide(std::wstring_view(buffer, length));
    // For example, "Access is denied.\r\n" becomes "Access is denied".
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

}  // namespace konnexa

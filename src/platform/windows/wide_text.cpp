/*
 * Converts between UTF-8 and UTF-16 with the two calls that the Windows conversion functions need:
 * the first, given no buffer, returns the size, and the second fills a string of that size.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <climits>

namespace konnexa {

std::wstring WideFromUtf8(std::string_view text) {
    // The functions take int lengths, so empty input and input longer than INT_MAX both give an
    // empty result.
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // An explicit length rather than -1 means no terminator is counted or written; when sizing
    // fails, needed is 0 and the result is empty.
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
    if (needed > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
    }
    return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    if (needed > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr,
                            nullptr);
    }
    return narrow;
}

}  // namespace konnexa

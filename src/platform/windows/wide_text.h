#pragma once

#include <string>
#include <string_view>

namespace konnexa {

// Texts are UTF-8 inside the program and UTF-16 at the Windows interfaces. Sequences that are
// not well-formed become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace konnexa

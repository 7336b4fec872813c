#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace konnexa {

// Texts are UTF-8. Widths of fixed columns count characters, not bytes: "ABHÖREN" is seven
// characters wide. A byte that does not start a well-formed sequence counts as one character.
std::size_t CharacterCount(std::string_view text);

// Appends text and then blanks until it fills width characters; a longer text is appended
// whole.
void AppendPadded(std::string& out, std::string_view text, std::size_t width);

// The text right-aligned in width characters, filled with blanks on the left; a text of width
// characters or more comes back unchanged.
std::string PadLeft(std::string_view text, std::size_t width);

// Text that came from outside (a name server's answer, a file name) made fit to show and to
// write into one line: control characters (C0, DEL, C1, line and paragraph separators) and
// bytes that are not well-formed UTF-8 each become "?".
std::string DisplaySafeText(std::string_view text);

}  // namespace konnexa

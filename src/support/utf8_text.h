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

// The single-byte Windows-1252 form of a UTF-8 text, the encoding of the program's files on
// Windows: every character the code page lacks, and every byte that is not well-formed UTF-8,
// becomes "?". Each character becomes exactly one byte.
std::string Utf8ToWindows1252(std::string_view text);

// The UTF-8 text of Windows-1252 bytes; the five bytes the code page leaves unassigned become
// "?".
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace konnexa

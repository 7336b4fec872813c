#pragma once

#include <string>
#include <string_view>

namespace konnexa {

// The bytes a text file of this platform holds for a UTF-8 text: UTF-8 on Linux; Windows-1252
// on Windows, where characters that code page lacks become "?". Every file the program writes,
// and what konnexa-log writes to its standard output, goes through here.
std::string FileText(std::string_view utf8);

// The UTF-8 text of a file's bytes written in this platform's text encoding.
std::string TextFromFile(std::string_view bytes);

}  // namespace konnexa

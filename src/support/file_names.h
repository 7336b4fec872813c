#pragma once

#include <string>
#include <string_view>

#include "platform/path_syntax.h"

namespace konnexa {

// Paths are UTF-8 text in the syntax of the system the program runs on, unless told otherwise.

// The file name of a path up to its first ".": /usr/bin/my.tool gives "my". A name without a
// dot gives the empty text; callers that need a name choose their own then.
std::string FileBaseName(std::string_view path, PathSyntax syntax = kNativePaths);

// The path with a separator at its end: unchanged when it ends in one, else the system's
// separator added; the empty path gives the separator alone.
std::string IncludeBackslash(std::string_view path, PathSyntax syntax = kNativePaths);

// The text in double quotes when it contains a blank; otherwise unchanged.
std::string QuoteIfSpaced(std::string_view text);

}  // namespace konnexa

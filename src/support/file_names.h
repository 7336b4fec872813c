#pragma once

#include <string>
#include <string_view>

namespace konnexa {

// The file name of a path up to its first ".": /usr/bin/my.tool gives "my". A name without a
// dot gives the empty text; callers that need a name choose their own then.
std::string FileBaseName(std::string_view path);

// The path with one "/" at its end; the empty path gives "/".
std::string IncludeBackslash(std::string_view path);

// The text in double quotes when it contains a blank; otherwise unchanged.
std::string QuoteIfSpaced(std::string_view text);

}  // namespace konnexa

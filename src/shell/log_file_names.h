#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/path_syntax.h"

namespace konnexa {

// The folder part of a file name: everything up to and including its last separator; empty
// when it has none.
std::string FolderPart(std::string_view fileName, PathSyntax syntax = kNativePaths);

// The text without leading and trailing blanks and control characters.
std::string TrimBlanksAndControls(std::string_view text);

// A path from its UTF-8 text, whatever the system's narrow encoding.
std::filesystem::path Utf8Path(std::string_view path);

// The folder with a separator at its end; the empty folder stays empty.
std::string WithSeparator(std::string folder, PathSyntax syntax = kNativePaths);

}  // namespace konnexa

#pragma once

#include <string>

namespace konnexa {

// Folders for files that other users must neither read, replace nor block.

// Empty when `path` names a folder that belongs to the effective user, grants nothing to
// anyone else and can be written; otherwise why it cannot serve. A link is followed only
// when followLink is set.
std::string CheckPrivateFolder(const std::string& path, bool followLink);

// Creates `path` with mode 0700 unless it exists, then checks it as above without following
// a link: a folder that someone else put there first is refused, never used.
std::string MakePrivateFolder(const std::string& path);

}  // namespace konnexa

#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace konnexa {

// Removes a file by name; false when it could not be removed (it may not exist).
bool DeleteFileByName(const std::string& fileName);

// Adds text at the end of a file: opens it for writing, creating it when it does not exist
// (readable by everyone, writable by its owner, as the umask allows) and keeping its contents
// when it does; writes every byte; forces them to disk; closes it. Other programs may read and
// write the file meanwhile. Returns an empty code when all of that worked, else the code of
// the step that failed.
std::error_code AppendToFile(const std::string& fileName, std::string_view text);

}  // namespace konnexa

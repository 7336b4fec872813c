#pragma once

#include <string>

namespace konnexa {

// True when the file a name leads to is there and was made read-only by its user: on Linux no
// write permission is set for anyone (or the caller may not write it), on Windows it carries
// the read-only attribute. A file that is not there is not read-only.
bool IsReadOnlyFile(const std::string& fileName);

}  // namespace konnexa

/*
 * Tells whether a path names an existing file, not a directory, that has the read-only attribute.
 */
#include "platform/file_status.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace konnexa {

bool IsReadOnlyFile(const std::string& fileName) {
    if (fileName.empty()) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(fileName).c_str());
    // A missing path or failed query yields INVALID_FILE_ATTRIBUTES and counts as not read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace konnexa

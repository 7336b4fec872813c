#include "platform/file_status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace konnexa {

bool IsReadOnlyFile(const std::string& fileName) {
    struct stat status {};
    if (fileName.empty() || ::stat(fileName.c_str(), &status) != 0) {
        return false;
    }
    // Root may write any file, so the permission bits are what the user said; others are
    // also held back by a file they may not write.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return true;
    }
    return ::access(fileName.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

}  // namespace konnexa

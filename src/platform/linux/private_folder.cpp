/*
 * Checks that a folder can hold private files: it is opened once as a directory, and its owner,
 * mode and writability are then read through that descriptor. MakePrivateFolder creates the folder
 * with mode 0700 before running the same check without following a link.
 */
#include "platform/linux/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/owned_fd.h"
#include "platform/platform_error.h"
#include "texts/system_messages.h"

namespace konnexa {

namespace {

std::string Problem(const std::string& path, const std::string& what) {
    return path + ": " + what;
}

}  // namespace

std::string CheckPrivateFolder(const std::string& path, bool followLink) {
    // With O_NOFOLLOW, open fails on a final symbolic link; the lstat below tells that case apart
    // from other errors.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    // Checked through the opened folder itself, so that what is checked is what was found.
    const OwnedFd folder(::open(path.c_str(), flags));
    if (!folder.Valid()) {
        struct stat link {};
        if (!followLink && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            return Problem(path, std::string(texts::kFolderIsLink));
        }
        return Problem(path, SystemErrorText(static_cast<std::uint32_t>(errno)));
    }
    struct stat status {};
    if (::fstat(folder.Get(), &status) != 0) {
        return Problem(path, SystemErrorText(static_cast<std::uint32_t>(errno)));
    }
    if (status.st_uid != ::geteuid()) {
        return Problem(path, std::string(texts::kFolderOfOtherUser));
    }
    // Any group or other permission bit refuses the folder: mode 0750 gives 050 here and fails,
    // only 0700-style modes pass.
    if ((status.st_mode & 077) != 0) {
        return Problem(path, std::string(texts::kFolderOpenToOthers));
    }
    // Also catches a read-only file system, which the mode does not show.
    if (::faccessat(folder.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        return Problem(path, SystemErrorText(static_cast<std::uint32_t>(errno)));
    }
    return {};
}

std::string MakePrivateFolder(const std::string& path) {
    // EEXIST is not an error: an existing path goes on to the check, which refuses it unless it
    // already meets every rule there.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return Problem(path, SystemErrorText(static_cast<std::uint32_t>(errno)));
    }
    return CheckPrivateFolder(path, false);
}

}  // namespace konnexa

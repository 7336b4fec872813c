#pragma once

#include <cstddef>
#include <system_error>

namespace konnexa {

// Files the program reads whole (the settings file) are held in memory; a larger one is refused
// rather than read until memory runs out.
inline constexpr std::size_t kLargestReadFile = std::size_t{16} * 1024 * 1024;

// Why a file was refused, beside the system's own error codes.
enum class FileError {
    NotARegularFile = 1,  // a device, a pipe, a socket: reading could block or never end
    TooLarge,             // over kLargestReadFile
    // A symbolic link that another user put into a folder everyone may write to (with the
    // sticky bit, as /tmp has): following it would let that user choose which file is written.
    ForeignLinkInSharedFolder,
    // A file of another user: a replacement would take it from its owner.
    OwnedByAnotherUser,
};

// The refusals of another user's link or file compare equal to std::errc::permission_denied.
std::error_code MakeFileError(FileError error);

}  // namespace konnexa

#include "platform/file_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/file_errors.h"
#include "platform/linux/owned_fd.h"
#include "platform/termination_requests.h"

namespace konnexa {
namespace {

// Links of links are followed this often before the name counts as a loop, as the kernel does.
constexpr int kMostLinksFollowed = 40;
// Tries at a free name for the new file; another file of the same random name is very unlikely.
constexpr int kNameTries = 100;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

std::error_code ErrorOf(int code) {
    return {code, std::generic_category()};
}

// A name with a NUL in it would name another file than the one asked for.
bool UsableName(const std::string& fileName) {
    return !fileName.empty() && fileName.find('\0') == std::string::npos;
}

std::error_code WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            // A pipe that is not read blocks the write until the program is asked to end.
            if (errno == EINTR && !TerminationRequested()) {
                continue;
            }
            return LastError();
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Pipes and terminals cannot be synced, and need not be.
std::error_code Sync(int fd) {
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        return LastError();
    }
    return {};
}

// A file that would grow beyond the process's file size limit: the kernel would write part of
// the text and then refuse (or end the process), so nothing is written at all.
bool BeyondSizeLimit(off_t sizeBefore, std::size_t length) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return false;
    }
    return static_cast<rlim_t>(sizeBefore) + length > limit.rlim_cur;
}

void CutBack(int fd, off_t size) {
    while (::ftruncate(fd, size) != 0 && errno == EINTR) {
    }
    ::fsync(fd);
}

// The folder part of a path with its final "/", or "" for a bare name.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether this process may follow the symbolic link at path, which belongs to linkOwner. The
// kernel guards shared folders so (fs.protected_symlinks): a link in a folder that everyone may
// write to and that has the sticky bit (such as /tmp) is followed only when it belongs to the
// user whose rights the file system checks or to the folder's owner. Else any user could put a
// link there that leads the name to a file of this process's user. The rule is applied here
// whatever the system's setting, since the links are followed here, not by the kernel.
std::error_code MayFollowLink(const std::string& path, uid_t linkOwner) {
    if (linkOwner == ::geteuid()) {
        return {};
    }
    const std::string folder = FolderOf(path);
    struct stat status {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &status) != 0) {
        return LastError();
    }
    const bool shared = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
    if (shared && linkOwner != status.st_uid) {
        return MakeFileError(FileError::ForeignLinkInSharedFolder);
    }
    return {};
}

// Where a name leads when its content is to be replaced.
struct Destination {
    // The name after all symbolic links, also when no file of that name exists yet; for a
    // stream, the name it is reached by.
    std::string path;
    // A device, a pipe or a socket: it cannot be replaced and gets the text as it comes.
    bool stream = false;
};

bool IsStream(const struct stat& status) {
    return !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

// Follows the symbolic links of a name, each only where MayFollowLink allows it.
std::error_code FindDestination(std::string path, Destination& destination) {
    for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                return LastError();
            }
            destination = {path, false};
            return {};
        }
        if (!S_ISLNK(status.st_mode)) {
            destination = {path, IsStream(status)};
            return {};
        }
        if (const std::error_code error = MayFollowLink(path, status.st_uid)) {
            return error;
        }
        // Some links lead to a pipe that has no name to follow (/dev/stdout, /dev/fd/1 and
        // /proc/self/fd/1 read "pipe:[...]"): what the kernel finds behind the link is written
        // to through the link, as an open of the name does.
        struct stat behind {};
        if (::stat(path.c_str(), &behind) == 0 && IsStream(behind)) {
            destination = {path, true};
            return {};
        }
        std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0) {
            return LastError();
        }
        // The link changed between the two looks: read it again.
        if (static_cast<std::size_t>(length) >= link.size()) {
            continue;
        }
        link.resize(static_cast<std::size_t>(length));
        path = !link.empty() && link.front() == '/' ? link : FolderOf(path) + link;
    }
    return ErrorOf(ELOOP);
}

// Creates a file of a new, unused name next to target and opens it for writing.
std::error_code CreateUniqueFile(const std::string& target, mode_t mode, OwnedFd& fd,
                                 std::string& name) {
    const std::string folder = FolderOf(target);
    const std::string base = target.substr(folder.size());
    std::random_device random;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        name = folder + "." + base + suffix;
        fd.Reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.Valid()) {
            return {};
        }
        if (errno != EEXIST) {
            return LastError();
        }
    }
    return ErrorOf(EEXIST);
}

// Fills the new file and gives it the old one's permissions and group.
std::error_code FillNewFile(int fd, std::string_view text, const struct stat* old) {
    if (old != nullptr) {
        // The old file is the user's own (see ReplaceAt), its group may be another of theirs;
        // where it cannot be given, the file keeps the user's group.
        if (old->st_gid != ::getegid() && ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
            errno = 0;
        }
        if (::fchmod(fd, old->st_mode & 07777) != 0) {
            return LastError();
        }
    }
    if (const std::error_code error = WriteAll(fd, text)) {
        return error;
    }
    return ::fsync(fd) == 0 ? std::error_code() : LastError();
}

// Replaces the file target (no symbolic link) by a new one that holds text.
std::error_code ReplaceAt(const std::string& target, std::string_view text) {
    struct stat old {};
    const bool exists = ::lstat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        return ErrorOf(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    }
    // A new file in its place would take another user's file from them: for a user who may
    // give it away (root) it would be one that other user chose to have written; for others
    // it would become theirs, out of its owner's reach.
    if (exists && old.st_uid != ::geteuid()) {
        return MakeFileError(FileError::OwnedByAnotherUser);
    }

    OwnedFd fd;
    std::string temporary;
    if (const std::error_code error =
            CreateUniqueFile(target, exists ? (old.st_mode & 0600) : 0666, fd, temporary)) {
        return error;
    }
    std::error_code result = FillNewFile(fd.Get(), text, exists ? &old : nullptr);
    if (::close(fd.Release()) != 0 && !result && errno != EINTR) {
        result = LastError();
    }
    if (!result && ::rename(temporary.c_str(), target.c_str()) != 0) {
        result = LastError();
    }
    if (result) {
        ::unlink(temporary.c_str());
        return result;
    }
    // The new name must reach the disk too; a folder that cannot be synced is taken as it is.
    const std::string folder = FolderOf(target);
    const OwnedFd folderFd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Valid()) {
        ::fsync(folderFd.Get());
    }
    return {};
}

// Opens a file for adding text at its end, creating it when there is none; created tells
// whether this call made it. A new file is made with O_EXCL first, so that it is known to be
// this call's own; a name that exists (a file, a pipe, a link) is then opened as it is, with the
// kernel's guards for shared folders. A pipe without a reader blocks the open until the program
// is asked to end.
int OpenForAdding(const std::string& fileName, bool& created) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    created = true;
    int fd = ::open(fileName.c_str(), kFlags | O_EXCL, 0644);
    if (fd >= 0 || errno != EEXIST) {
        return fd;
    }
    created = false;
    do {
        fd = ::open(fileName.c_str(), kFlags, 0644);
    } while (fd < 0 && errno == EINTR && !TerminationRequested());
    return fd;
}

// Takes away a file that this process created and could not fill, so that a failed first text
// leaves nothing behind; only while the name still leads to that file.
void RemoveCreated(const std::string& fileName, const struct stat& created) {
    struct stat now {};
    if (::lstat(fileName.c_str(), &now) == 0 && now.st_dev == created.st_dev &&
        now.st_ino == created.st_ino) {
        ::unlink(fileName.c_str());
    }
}

// Whether a folder entry is a new file that a replacement of base makes: "." base "." and
// eight hex digits, as CreateUniqueFile names it.
bool IsReplacementName(std::string_view entry, std::string_view base) {
    constexpr std::size_t kDigits = 8;
    if (entry.size() != 1 + base.size() + 1 + kDigits || !entry.starts_with('.') ||
        entry.substr(1, base.size()) != base || entry[1 + base.size()] != '.') {
        return false;
    }
    const std::string_view digits = entry.substr(entry.size() - kDigits);
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

std::error_code AppendToFile(const std::string& fileName, std::string_view text) {
    if (!UsableName(fileName)) {
        return ErrorOf(fileName.empty() ? ENOENT : EINVAL);
    }
    bool created = false;
    OwnedFd fd(OpenForAdding(fileName, created));
    if (!fd.Valid()) {
        return LastError();
    }
    // Only a regular file can be cut back; pipes and devices take what they take.
    struct stat status {};
    const bool regular = ::fstat(fd.Get(), &status) == 0 && S_ISREG(status.st_mode);
    std::error_code result;
    if (regular && BeyondSizeLimit(status.st_size, text.size())) {
        result = ErrorOf(EFBIG);
    } else {
        result = WriteAll(fd.Get(), text);
        if (!result) {
            result = Sync(fd.Get());
        }
        if (result && regular) {
            CutBack(fd.Get(), status.st_size);
        }
    }
    if (result && regular && created) {
        RemoveCreated(fileName, status);
    }
    if (::close(fd.Release()) != 0 && !result && errno != EINTR) {
        result = LastError();
        if (regular && created) {
            RemoveCreated(fileName, status);
        } else if (regular) {
            // The bytes may not have reached the disk; the file is opened once more to cut them.
            const OwnedFd again(::open(fileName.c_str(), O_WRONLY | O_CLOEXEC));
            if (again.Valid()) {
                CutBack(again.Get(), status.st_size);
            }
        }
    }
    return result;
}

std::error_code ReadFileContent(const std::string& fileName, std::string& text) {
    text.clear();
    if (!UsableName(fileName)) {
        return ErrorOf(fileName.empty() ? ENOENT : EINVAL);
    }
    // Without waiting: opening a pipe would block until a writer comes.
    const OwnedFd fd(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid()) {
        return LastError();
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        return LastError();
    }
    if (S_ISDIR(status.st_mode)) {
        return ErrorOf(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        return MakeFileError(FileError::NotARegularFile);
    }
    if (static_cast<std::uintmax_t>(status.st_size) > kLargestReadFile) {
        return MakeFileError(FileError::TooLarge);
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
        // A file that grows while it is read (or one that shows no size) has the same limit.
        if (content.size() > kLargestReadFile) {
            return MakeFileError(FileError::TooLarge);
        }
    }
    text = std::move(content);
    return {};
}

std::error_code ReplaceFileContent(const std::string& fileName, std::string_view text) {
    if (!UsableName(fileName)) {
        return ErrorOf(fileName.empty() ? ENOENT : EINVAL);
    }
    Destination destination;
    if (const std::error_code error = FindDestination(fileName, destination)) {
        return error;
    }
    return destination.stream ? ErrorOf(EINVAL) : ReplaceAt(destination.path, text);
}

std::error_code OverwriteFile(const std::string& fileName, std::string_view text) {
    if (!UsableName(fileName)) {
        return ErrorOf(fileName.empty() ? ENOENT : EINVAL);
    }
    Destination destination;
    if (const std::error_code error = FindDestination(fileName, destination)) {
        return error;
    }
    return destination.stream ? AppendToFile(destination.path, text)
                              : ReplaceAt(destination.path, text);
}

void RemoveStaleReplacements(const std::string& fileName) {
    // A replacement that takes longer than this has long failed.
    constexpr std::time_t kStaleAfterSeconds = 60;
    Destination destination;
    if (!UsableName(fileName) || FindDestination(fileName, destination) || destination.stream) {
        return;
    }
    const std::string folder = FolderOf(destination.path);
    const std::string base = destination.path.substr(folder.size());
    const OwnedFd folderFd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.Valid()) {
        return;
    }
    const int listFd = ::fcntl(folderFd.Get(), F_DUPFD_CLOEXEC, 0);
    DIR* const entries = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (entries == nullptr) {
        if (listFd >= 0) {
            ::close(listFd);
        }
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(entries)) {
        struct stat status {};
        if (IsReplacementName(entry->d_name, base) &&
            ::fstatat(folderFd.Get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            now - status.st_mtime > kStaleAfterSeconds) {
            ::unlinkat(folderFd.Get(), entry->d_name, 0);
        }
    }
    ::closedir(entries);
}

}  // namespace konnexa

// The instance lock on Linux: flock() on a file in a folder private to the user. The kernel
// drops the lock with the last descriptor of its holder, so a crash cannot leave a stale
// lock, whatever the file contains.
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/linux/owned_fd.h"
#include "platform/linux/private_folder.h"
#include "platform/platform_error.h"
#include "texts/system_messages.h"

namespace konnexa {

namespace {

// A holder removing its file while another start locks it is survived by trying again; more
// rounds than this mean something keeps replacing the file.
constexpr int kAttempts = 16;

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

std::string ErrorAt(const std::string& path, int error) {
    return path + ": " + SystemErrorText(static_cast<std::uint32_t>(error));
}

bool SameFile(const std::string& path, int fd) {
    struct stat byPath {};
    struct stat byFd {};
    return ::stat(path.c_str(), &byPath) == 0 && ::fstat(fd, &byFd) == 0 &&
           byPath.st_dev == byFd.st_dev && byPath.st_ino == byFd.st_ino;
}

class FlockInstanceLock : public InstanceLock {
public:
    FlockInstanceLock(OwnedFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
    ~FlockInstanceLock() override { Release(); }

    FlockInstanceLock(const FlockInstanceLock&) = delete;
    FlockInstanceLock& operator=(const FlockInstanceLock&) = delete;

    bool Record(std::string_view text) override {
        if (!fd_.Valid() || ::ftruncate(fd_.Get(), 0) != 0) {
            return false;
        }
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t done = ::pwrite(fd_.Get(), text.data() + written, text.size() - written,
                                          static_cast<off_t>(written));
            if (done < 0 && errno == EINTR) {
                continue;
            }
            if (done <= 0) {
                return false;
            }
            written += static_cast<std::size_t>(done);
        }
        return true;
    }

    void Release() override {
        if (!fd_.Valid()) {
            return;
        }
        // Removed while still held: a start that opened the old file meanwhile finds it gone
        // once it gets the lock, and opens the path anew.
        if (SameFile(path_, fd_.Get())) {
            ::unlink(path_.c_str());
        }
        fd_.Reset();
    }

private:
    OwnedFd fd_;
    std::string path_;
};

// Opens the lock file; one that the user's own earlier run left without any access rights is
// given them back, as nobody else can have made it in a private folder.
OwnedFd OpenLockFile(const std::string& path) {
    // Not inherited by programs started from here, which would keep holding the lock.
    constexpr int kFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    OwnedFd fd(::open(path.c_str(), kFlags, 0600));
    if (!fd.Valid() && errno == EACCES) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == ::geteuid() && ::chmod(path.c_str(), 0600) == 0) {
            fd.Reset(::open(path.c_str(), kFlags, 0600));
        }
    }
    return fd;
}

InstanceLockAttempt TryInFolder(const std::string& folder, std::string_view name) {
    const std::string path = InFolder(folder, std::string(name) + ".lock");
    InstanceLockAttempt attempt;
    for (int round = 0; round < kAttempts; ++round) {
        OwnedFd fd = OpenLockFile(path);
        if (!fd.Valid()) {
            attempt.problem = ErrorAt(path, errno);
            return attempt;
        }
        struct stat status {};
        if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != ::geteuid()) {
            attempt.problem = path + ": " + std::string(texts::kLockNotUsersFile);
            return attempt;
        }
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EWOULDBLOCK) {
                attempt.outcome = InstanceLockAttempt::Outcome::Held;
                attempt.folder = folder;
            } else {
                attempt.problem = ErrorAt(path, errno);
            }
            return attempt;
        }
        if (!SameFile(path, fd.Get())) {
            continue;  // its holder removed it on the way out, before we got it
        }
        attempt.outcome = InstanceLockAttempt::Outcome::Acquired;
        attempt.lock = std::make_unique<FlockInstanceLock>(std::move(fd), path);
        attempt.folder = folder;
        return attempt;
    }
    attempt.problem = path + ": " + std::string(texts::kLockKeepsBeingReplaced);
    return attempt;
}

std::string AbsoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// The user's folder for cached files: XDG_CACHE_HOME, else .cache in the home folder; empty
// when neither is known.
std::string UserCacheFolder() {
    if (std::string cache = AbsoluteEnvironmentPath("XDG_CACHE_HOME"); !cache.empty()) {
        return cache;
    }
    std::string home = AbsoluteEnvironmentPath("HOME");
    if (home.empty()) {
        if (const passwd* user = ::getpwuid(::geteuid());
            user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
            home = user->pw_dir;
        }
    }
    return home.empty() ? std::string() : InFolder(home, ".cache");
}

// Makes a private folder as MakePrivateFolder does, with missing parents made private to the
// user too.
std::string MakeFolderWithParents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
    return MakePrivateFolder(path);
}

// Empty when `path` is a folder of the effective user that nobody else may write to; otherwise
// why a lock there could be replaced or blocked by someone else.
std::string CheckUnsharedFolder(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return ErrorAt(path, errno);
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return path + ": " + std::string(texts::kLockFolderShared);
    }
    if (::access(path.c_str(), W_OK | X_OK) != 0) {
        return ErrorAt(path, errno);
    }
    return {};
}

}  // namespace

InstanceLockAttempt TryInstanceLockIn(const std::string& folder, std::string_view name) {
    if (folder.empty() || folder[0] != '/') {
        InstanceLockAttempt none;
        none.problem = folder + ": " + std::string(texts::kRuntimeFolderNotAbsolute);
        return none;
    }
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    }
    ::mkdir(folder.c_str(), 0700);
    if (std::string problem = CheckUnsharedFolder(folder); !problem.empty()) {
        InstanceLockAttempt none;
        none.problem = std::move(problem);
        return none;
    }
    return TryInFolder(folder, name);
}

std::string ReadInstanceLockRecord(const std::string& folder, std::string_view name,
                                   std::size_t limit) {
    const std::string path = InFolder(folder, std::string(name) + ".lock");
    const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid()) {
        return {};
    }
    std::string record(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t done = ::read(fd.Get(), record.data() + got, limit - got);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            break;
        }
        got += static_cast<std::size_t>(done);
    }
    record.resize(got);
    return record;
}

InstanceLockAttempt TryInstanceLock(std::string_view name) {
    std::vector<std::string> problems;
    const auto tryFolder = [&](const std::string& folder, const std::string& folderProblem) {
        if (!folderProblem.empty()) {
            problems.push_back(folderProblem);
            return InstanceLockAttempt{};
        }
        InstanceLockAttempt attempt = TryInFolder(folder, name);
        if (attempt.outcome == InstanceLockAttempt::Outcome::Unavailable) {
            problems.push_back(attempt.problem);
        }
        return attempt;
    };

    // The session's runtime folder, when it is what it should be: the user's alone.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        const std::string folder = AbsoluteEnvironmentPath("XDG_RUNTIME_DIR");
        InstanceLockAttempt attempt = tryFolder(
            folder, folder.empty()
                        ? "XDG_RUNTIME_DIR: " + std::string(texts::kRuntimeFolderNotAbsolute)
                        : CheckPrivateFolder(folder, true));
        if (attempt.outcome != InstanceLockAttempt::Outcome::Unavailable) {
            return attempt;
        }
    }

    // Otherwise a folder of the program's own among the temporary files, made and checked
    // here; one that someone else prepared is refused, never used.
    std::string temporary = AbsoluteEnvironmentPath("TMPDIR");
    if (temporary.empty()) {
        temporary = "/tmp";
    }
    const std::string fallback = InFolder(temporary, "konnexa-" + std::to_string(::geteuid()));
    InstanceLockAttempt attempt = tryFolder(fallback, MakePrivateFolder(fallback));
    if (attempt.outcome != InstanceLockAttempt::Outcome::Unavailable) {
        return attempt;
    }

    // Another user may have taken that name first; the user's own cache folder is beyond
    // their reach.
    if (const std::string cache = UserCacheFolder(); !cache.empty()) {
        const std::string own = InFolder(cache, "konnexa");
        attempt = tryFolder(own, MakeFolderWithParents(own));
        if (attempt.outcome != InstanceLockAttempt::Outcome::Unavailable) {
            return attempt;
        }
    }

    InstanceLockAttempt none;
    for (const std::string& problem : problems) {
        none.problem += (none.problem.empty() ? "" : "; ") + problem;
    }
    return none;
}

}  // namespace konnexa

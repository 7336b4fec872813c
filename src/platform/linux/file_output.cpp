#include "platform/file_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace konnexa {
namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

}  // namespace

bool DeleteFileByName(const std::string& fileName) {
    return fileName.find('\0') == std::string::npos && ::unlink(fileName.c_str()) == 0;
}

std::error_code AppendToFile(const std::string& fileName, std::string_view text) {
    // A name with a NUL in it would name another file than the one asked for.
    if (fileName.find('\0') != std::string::npos) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return LastError();
    }
    std::error_code result;
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            result = LastError();
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    // Pipes and terminals cannot be synced, and need not be.
    if (!result && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        result = LastError();
    }
    if (::close(fd) != 0 && !result && errno != EINTR) {
        result = LastError();
    }
    return result;
}

}  // namespace konnexa

#include "platform/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace konnexa {

void PrepareStandardOutput() {
    std::signal(SIGPIPE, SIG_IGN);
}

// Linux files are UTF-8 text, so both encodings are the text's own bytes.
std::error_code WriteWhole(std::FILE* stream, std::string_view text, StreamEncoding /*encoding*/) {
    if (std::fflush(stream) != 0) {
        return {errno, std::generic_category()};
    }
    const int fd = ::fileno(stream);
    // Where the text starts in a regular file: at the end when the file is opened for adding,
    // else at the present offset.
    struct stat status {};
    off_t start = -1;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const int flags = ::fcntl(fd, F_GETFL);
        start = flags >= 0 && (flags & O_APPEND) != 0 ? status.st_size : ::lseek(fd, 0, SEEK_CUR);
    }
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            const std::error_code error(errno, std::generic_category());
            if (start >= 0) {
                while (::ftruncate(fd, start) != 0 && errno == EINTR) {
                }
                ::lseek(fd, start, SEEK_SET);
            }
            return error;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace konnexa

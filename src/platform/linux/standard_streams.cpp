#include "platform/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/termination_requests.h"

namespace konnexa {

MissingStandardStreams OpenMissingStandardStreams() {
    MissingStandardStreams missing;
    bool* const found[] = {&missing.input, &missing.output, &missing.error};
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            *found[fd] = true;
            // The lowest free descriptor is this one, as the ones below it are open.
            const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) {
                ::close(opened);
            }
        }
    }
    return missing;
}

void PrepareStandardOutput() {
    std::signal(SIGPIPE, SIG_IGN);
    // A write beyond the file size limit then fails with EFBIG, and the text is cut back.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool ReaderHasGone(std::FILE* stream) {
    const int fd = ::fileno(stream);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 ||
        !(S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) {
        return false;
    }
    // The writing end of a pipe without readers reports an error; a socket whose peer has
    // gone reports a hang-up too.
    pollfd polled{fd, 0, 0};
    if (::poll(&polled, 1, 0) != 1) {
        return false;
    }
    const short gone = S_ISFIFO(status.st_mode) ? POLLERR : (POLLERR | POLLHUP);
    return (polled.revents & gone) != 0;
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
            if (errno == EINTR && !TerminationRequested()) {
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

#include "platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

namespace konnexa {

// A Windows program started without standard handles gets none; the C runtime's streams
// then fail their writes, which the program reports, and no file takes their place.
void OpenMissingStandardStreams() {}

// Not told on Windows: a pipe's writer learns of a reader that has gone from its next write.
bool ReaderHasGone(std::FILE* /*stream*/) {
    return false;
}

void PrepareStandardOutput() {
    // Binary mode: the log's CR LF line ends reach the reader as written, not as CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
}

std::error_code WriteWhole(std::FILE* stream, std::string_view text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() ||
        std::fflush(stream) != 0) {
        return {errno != 0 ? errno : EIO, std::generic_category()};
    }
    return {};
}

}  // namespace konnexa

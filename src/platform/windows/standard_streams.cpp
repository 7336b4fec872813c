#include "platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

namespace konnexa {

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

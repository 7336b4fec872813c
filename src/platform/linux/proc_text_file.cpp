/*
 * Reads a whole file into a string and splits text into lines and blank-separated fields for the
 * /proc and /sys parsers. ReadProcTextFile returns 0 or an errno value. The split functions return
 * views into the caller's text, which must outlive them.
 */
#include "platform/linux/proc_text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "platform/linux/owned_fd.h"

namespace konnexa {

int ReadProcTextFile(const std::string& path, std::string& text) {
    text.clear();
    const OwnedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) {
        return errno;
    }
    // Small /sys files take one small read; large socket tables double the room each time.
    std::size_t used = 0;
    // Reading goes on until read returns 0, not just until a short read. The room offered grows
    // with what has been read: 4096, 4096, 8192, 16384 bytes and so on. On any error except EINTR
    // the text is left empty.
    for (;;) {
        const std::size_t room = std::max<std::size_t>(4096, used);
        text.resize(used + room);
        const ssize_t got = ::read(file.Get(), text.data() + used, room);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            text.clear();
            return error;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    text.resize(used);
    return 0;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // A final newline adds no empty line, but an empty line between two newlines is kept as an
    // empty view.
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string_view> SplitBlanks(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        // Space, tab and carriage return all separate fields, so runs of them and a trailing \r
        // produce no empty field.
        start = line.find_first_not_of(" \t\r", start);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        fields.push_back(line.substr(start, end - start));
        start = end;
    }
    return fields;
}

}  // namespace konnexa

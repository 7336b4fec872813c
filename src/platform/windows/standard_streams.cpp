#include "platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/file_text.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_error.h"

namespace konnexa {
namespace {

// A console takes at most this many characters in one call on older systems.
constexpr std::size_t kConsoleChunk = 8192;

// The console behind a stream, or nothing when it leads to a file or a pipe.
HANDLE ConsoleOf(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

std::error_code WriteToConsole(HANDLE console, std::wstring_view text) {
    while (!text.empty()) {
        std::size_t chunk = std::min(text.size(), kConsoleChunk);
        // A surrogate pair is never split between two calls.
        if (chunk < text.size() && IS_HIGH_SURROGATE(text[chunk - 1])) {
            --chunk;
        }
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data(), static_cast<DWORD>(chunk), &written, nullptr)) {
            return LastWindowsError();
        }
        if (written == 0) {
            return WindowsError(ERROR_WRITE_FAULT);
        }
        text.remove_prefix(written);
    }
    return {};
}

}  // namespace

// A Windows program started without standard handles gets none; the C runtime's streams
// then fail their writes, which the program reports, and no file takes their place.
MissingStandardStreams OpenMissingStandardStreams() {
    return {};
}

// Not told on Windows: a pipe's writer learns of a reader that has gone from its next write.
bool ReaderHasGone(std::FILE* /*stream*/) {
    return false;
}

void PrepareStandardOutput() {
    // Binary mode: the log's CR LF line ends reach the reader as written, not as CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
}

std::error_code WriteWhole(std::FILE* stream, std::string_view text, StreamEncoding encoding) {
    if (const HANDLE console = ConsoleOf(stream)) {
        // What the stream holds already goes first.
        std::fflush(stream);
        return WriteToConsole(console, WideFromUtf8(text));
    }
    const std::string bytes =
        encoding == StreamEncoding::FileText ? FileText(text) : std::string(text);
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() ||
        std::fflush(stream) != 0) {
        return {errno != 0 ? errno : EIO, std::generic_category()};
    }
    return {};
}

}  // namespace konnexa

#include "platform/file_output.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_error.h"

namespace konnexa {
namespace {

// The file's name as Windows takes it; nothing for a name that would name another file.
bool NativeName(const std::string& fileName, std::wstring& wide) {
    if (fileName.empty() || fileName.find('\0') != std::string::npos) {
        return false;
    }
    wide = WideFromUtf8(fileName);
    return !wide.empty();
}

// Every byte of text at the file's current position.
std::error_code WriteAll(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, text.data(), chunk, &written, nullptr)) {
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

bool DeleteFileByName(const std::string& fileName) {
    std::wstring wide;
    return NativeName(fileName, wide) && DeleteFileW(wide.c_str()) != 0;
}

std::error_code AppendToFile(const std::string& fileName, std::string_view text) {
    std::wstring wide;
    if (!NativeName(fileName, wide)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    const UniqueFileHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return LastWindowsError();
    }
    LARGE_INTEGER sizeBefore{};
    if (!SetFilePointerEx(file.Get(), LARGE_INTEGER{}, &sizeBefore, FILE_END)) {
        return LastWindowsError();
    }
    std::error_code result = WriteAll(file.Get(), text);
    if (!result && !FlushFileBuffers(file.Get())) {
        result = LastWindowsError();
    }
    if (result) {
        // All or nothing: a block that did not reach the disk whole is cut off again, so that
        // the file ends with the last complete block.
        if (SetFilePointerEx(file.Get(), sizeBefore, nullptr, FILE_BEGIN)) {
            SetEndOfFile(file.Get());
        }
    }
    return result;
}

}  // namespace konnexa

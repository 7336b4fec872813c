#include "platform/file_output.h"

#include <windows.h>

#include <algorithm>
#include <random>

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

namespace {

bool IsMissingFileError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A name beside fileName that no file has yet; the caller creates it with CREATE_NEW, so a
// file that appeared meanwhile is never written through.
std::wstring TemporaryNameBeside(const std::wstring& fileName) {
    static thread_local std::mt19937 numbers{std::random_device{}()};
    return fileName + L".~" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(numbers());
}

}  // namespace

std::error_code ReadFileContent(const std::string& fileName, std::string& text) {
    text.clear();
    std::wstring wide;
    if (!NativeName(fileName, wide)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    const UniqueFileHandle file(CreateFileW(
        wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (IsMissingFileError(error)) {
            return std::make_error_code(std::errc::no_such_file_or_directory);
        }
        return WindowsError(error);
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr)) {
            return LastWindowsError();
        }
        if (read == 0) {
            break;
        }
        content.append(buffer, read);
    }
    text = std::move(content);
    return {};
}

std::error_code ReplaceFileContent(const std::string& fileName, std::string_view text) {
    std::wstring wide;
    if (!NativeName(fileName, wide)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    std::wstring temporary;
    UniqueFileHandle file;
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        temporary = TemporaryNameBeside(wide);
        file.Reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS) {
            return LastWindowsError();
        }
    }
    if (!file) {
        return WindowsError(ERROR_FILE_EXISTS);
    }
    std::error_code result = WriteAll(file.Get(), text);
    if (!result && !FlushFileBuffers(file.Get())) {
        result = LastWindowsError();
    }
    file.Reset();
    if (!result) {
        // A folder of that name is never replaced, whatever the file system would allow.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            result = WindowsError(ERROR_ACCESS_DENIED);
        } else if (!MoveFileExW(temporary.c_str(), wide.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            result = LastWindowsError();
        }
    }
    if (result) {
        DeleteFileW(temporary.c_str());
    }
    return result;
}

std::error_code OverwriteFile(const std::string& fileName, std::string_view text) {
    std::wstring wide;
    if (!NativeName(fileName, wide)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // A device ("NUL", "COM1") or a pipe cannot be replaced: it takes the text as it comes. A
    // file on disk is closed again before it is replaced, which an open handle would prevent.
    UniqueFileHandle device(CreateFileW(wide.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (device && GetFileType(device.Get()) != FILE_TYPE_DISK) {
        return WriteAll(device.Get(), text);
    }
    device.Reset();
    return ReplaceFileContent(fileName, text);
}

}  // namespace konnexa

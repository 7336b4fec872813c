#include "platform/file_output.h"

#include <windows.h>

#include <algorithm>
#include <random>
#include <string_view>

#include "platform/file_errors.h"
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
    UniqueFileHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return LastWindowsError();
    }
    // A file on disk that was not there before is this call's own, to take away again when its
    // first text fails; a device such as "NUL" is never one.
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    LARGE_INTEGER sizeBefore{};
    std::error_code result;
    if (!SetFilePointerEx(file.Get(), LARGE_INTEGER{}, &sizeBefore, FILE_END)) {
        result = LastWindowsError();
    } else {
        result = WriteAll(file.Get(), text);
        if (!result && !FlushFileBuffers(file.Get())) {
            result = LastWindowsError();
        }
    }
    if (!result) {
        return result;
    }
    // All or nothing: a block that did not reach the disk whole is cut off again, so that the
    // file ends with the last complete block.
    if (SetFilePointerEx(file.Get(), sizeBefore, nullptr, FILE_BEGIN)) {
        SetEndOfFile(file.Get());
    }
    if (created && GetFileType(file.Get()) == FILE_TYPE_DISK) {
        file.Reset();
        DeleteFileW(wide.c_str());
    }
    return result;
}

namespace {

// Whether a folder entry is a new file that a replacement of the file named base makes:
// base ".~" followed by a process id, "-" and a number, as TemporaryNameBeside names it.
bool IsReplacementName(std::wstring_view entry, std::wstring_view base) {
    if (entry.size() <= base.size() + 2 || entry.substr(0, base.size()) != base ||
        entry.substr(base.size(), 2) != L".~") {
        return false;
    }
    const std::wstring_view rest = entry.substr(base.size() + 2);
    const auto dash = rest.find(L'-');
    const auto digits = [](std::wstring_view text) {
        return !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring_view::npos;
    };
    return dash != std::wstring_view::npos && digits(rest.substr(0, dash)) &&
           digits(rest.substr(dash + 1));
}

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
    // A pipe, the console or a device could block or never end.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        return MakeFileError(FileError::NotARegularFile);
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.Get(), &size) &&
        static_cast<unsigned long long>(size.QuadPart) > kLargestReadFile) {
        return MakeFileError(FileError::TooLarge);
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
        if (content.size() > kLargestReadFile) {
            return MakeFileError(FileError::TooLarge);
        }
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

void RemoveStaleReplacements(const std::string& fileName) {
    // A replacement that takes longer than this has long failed (in 100 ns units).
    constexpr ULONGLONG kStaleAfter = 60ULL * 10'000'000ULL;
    std::wstring wide;
    if (!NativeName(fileName, wide)) {
        return;
    }
    const auto slash = wide.find_last_of(L"\\/:");
    const std::wstring folder =
        slash == std::wstring::npos ? std::wstring() : wide.substr(0, slash + 1);
    const std::wstring base = wide.substr(folder.size());
    FILETIME nowTime{};
    GetSystemTimeAsFileTime(&nowTime);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((wide + L".~*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            IsReplacementName(found.cFileName, base) &&
            ticks(nowTime) > ticks(found.ftLastWriteTime) + kStaleAfter) {
            DeleteFileW((folder + found.cFileName).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace konnexa

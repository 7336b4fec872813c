/*
 * Looks up a process's executable name and full path by its pid. ProcessImageOf walks a ToolHelp
 * process snapshot for the pid, then asks ModulePath for the path in that process's module
 * snapshot, where it is the module whose name equals the executable's, and falls back to ImagePath
 * when that gives nothing. Both texts are turned into UTF-8 for the result. A failed snapshot, or
 * a pid the snapshot does not list, gives nothing.
 */
#include "platform/windows/toolhelp_process_source.h"

// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <cwchar>
#include <string>

#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace konnexa {
namespace {

bool SameNameIgnoringCase(const wchar_t* a, const wchar_t* b) {
    // An ordinal comparison that ignores case, so the match does not depend on the locale.
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

std::wstring ModulePath(std::uint32_t pid, const wchar_t* exeFile) {
    const UniqueFileHandle modules(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid));
    if (!modules) {
        return {};
    }
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    // The first module named like the executable gives the path; when none matches, the empty
    // result sends the caller on to ImagePath.
    for (BOOL more = Module32FirstW(modules.Get(), &module); more;
         more = Module32NextW(modules.Get(), &module)) {
        if (SameNameIgnoringCase(module.szModule, exeFile)) {
            return module.szExePath;
        }
    }
    return {};
}

std::wstring ImagePath(std::uint32_t pid) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) {
        return {};
    }
    // length goes in as the buffer's capacity in characters and comes back as the count written
    // without the terminator, so the string is built from exactly that count.
    wchar_t path[MAX_PATH * 4];
    DWORD length = static_cast<DWORD>(std::size(path));
    if (!QueryFullProcessImageNameW(process.Get(), 0, path, &length)) {
        return {};
    }
    return std::wstring(path, length);
}

}  // namespace

std::optional<ProcessImage> ToolhelpProcessSource::ProcessImageOf(std::uint32_t pid) {
    const UniqueFileHandle processes(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!processes) {
        return std::nullopt;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(processes.Get(), &entry); more;
         more = Process32NextW(processes.Get(), &entry)) {
        if (entry.th32ProcessID != pid) {
            continue;
        }
        std::wstring path = ModulePath(pid, entry.szExeFile);
        // Both ways can fail; the result then has the executable's name and an empty path.
        if (path.empty()) {
            path = ImagePath(pid);
        }
        return ProcessImage{Utf8FromWide(entry.szExeFile), Utf8FromWide(path)};
    }
    return std::nullopt;
}

}  // namespace konnexa

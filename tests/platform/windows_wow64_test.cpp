// The x86 programs on 64-bit Windows (under Wine in a 64-bit prefix in CI): what they read of a
// 64-bit process is what the system holds, not what the file-system redirection shows a 32-bit
// program. As an x64 program or on 32-bit Windows there is nothing to check.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/windows/toolhelp_process_source.h"
#include "platform/windows/wide_text.h"

namespace konnexa {
namespace {

bool RunsUnderWow64() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) != FALSE && wow64 != FALSE;
}

std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length < MAX_PATH ? length : 0);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// A process of the system's 64-bit command interpreter, held suspended while it is looked at.
class Suspended64BitProcess {
public:
    Suspended64BitProcess() {
        // Sysnative shows a 32-bit program the real System32; System32 itself would be
        // redirected to the 32-bit programs of SysWOW64.
        std::wstring command = L"\"" + WindowsFolder() + L"\\Sysnative\\cmd.exe\" /c exit";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                                  CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                                  &info_) != FALSE;
    }
    ~Suspended64BitProcess() {
        if (started_) {
            TerminateProcess(info_.hProcess, 0);
            WaitForSingleObject(info_.hProcess, 10000);
            CloseHandle(info_.hThread);
            CloseHandle(info_.hProcess);
        }
    }
    Suspended64BitProcess(const Suspended64BitProcess&) = delete;
    Suspended64BitProcess& operator=(const Suspended64BitProcess&) = delete;

    bool Started() const { return started_; }
    DWORD Id() const { return info_.dwProcessId; }
    bool Is64Bit() const {
        BOOL wow64 = TRUE;
        return IsWow64Process(info_.hProcess, &wow64) != FALSE && wow64 == FALSE;
    }

private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

TEST(Wow64, TheImagePathOfA64BitProcessIsReadAsItIs) {
    if (!RunsUnderWow64()) {
        GTEST_SKIP() << "not an x86 program on 64-bit Windows";
    }
    const Suspended64BitProcess process;
    ASSERT_TRUE(process.Started()) << "error " << GetLastError();
    ASSERT_TRUE(process.Is64Bit());

    ToolhelpProcessSource processes;
    const auto image = processes.ProcessImageOf(process.Id());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->fileName, "cmd.exe");
    // Where the file really is, not SysWOW64 and not the alias that started it.
    const std::wstring path = WideFromUtf8(image->fullPath);
    EXPECT_TRUE(SamePath(path, WindowsFolder() + L"\\System32\\cmd.exe")) << image->fullPath;
}

TEST(Wow64, TheImagePathOfThisX86ProgramIsItsOwn) {
    if (!RunsUnderWow64()) {
        GTEST_SKIP() << "not an x86 program on 64-bit Windows";
    }
    wchar_t own[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
    ASSERT_GT(length, 0u);

    ToolhelpProcessSource processes;
    const auto image = processes.ProcessImageOf(GetCurrentProcessId());
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(SamePath(WideFromUtf8(image->fullPath), std::wstring(own, length)))
        << image->fullPath;
}

}  // namespace
}  // namespace konnexa

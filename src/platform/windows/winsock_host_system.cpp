/*
 * Starts and stops Windows Sockets while counting the starts that succeeded, reads the host name,
 * and switches a privilege of the process token on or off. The count pairs each stop with one
 * start, and the destructor stops as often as the layer is still started, so no successful
 * WSAStartup is left without its WSACleanup.
 */
#include "platform/windows/winsock_host_system.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <cstring>
#include <string>

#include "platform/windows/unique_handle.h"

namespace konnexa {

WinsockHostSystem::~WinsockHostSystem() {
    // Each StopSocketLayer lowers starts_ by one, so the loop runs once per start that is still
    // open.
    while (starts_ > 0) {
        StopSocketLayer();
    }
}

std::string WinsockHostSystem::HostName() {
    // Zeroed first, and strnlen caps the length at the buffer's 256 bytes even if no terminator is
    // found.
    char name[256] = {};
    if (gethostname(name, sizeof name) != 0) {
        return {};
    }
    return std::string(name, strnlen(name, sizeof name));
}

bool WinsockHostSystem::StartSocketLayer() {
    WSADATA data{};
    // Asks for version 1.1; a failed start leaves starts_ as it was, so the caller's matching stop
    // does nothing.
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
        return false;
    }
    ++starts_;
    return true;
}

void WinsockHostSystem::StopSocketLayer() {
    // Every start is matched by one stop; a stop after a failed start does nothing.
    if (starts_ > 0) {
        --starts_;
        WSACleanup();
    }
}

bool WinsockHostSystem::EnablePrivilege(std::string_view name, bool enable) {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &rawToken)) {
        return false;
    }
    // Closes the token on every return below.
    const UniqueHandle token(rawToken);
    LUID id{};
    if (!LookupPrivilegeValueA(nullptr, std::string(name).c_str(), &id)) {
        return false;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid = id;
    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    TOKEN_PRIVILEGES previous{};
    DWORD previousLength = 0;
    // Cleared first, so the check after the call sees only what AdjustTokenPrivileges left.
    SetLastError(ERROR_SUCCESS);
    // Succeeds but leaves ERROR_NOT_ALL_ASSIGNED when the account lacks the privilege.
    const BOOL adjusted = AdjustTokenPrivileges(token.Get(), FALSE, &privileges, sizeof previous,
                                                &previous, &previousLength);
    // True only when the call succeeded and the account holds the privilege, i.e. the last error
    // is still ERROR_SUCCESS.
    return adjusted && GetLastError() == ERROR_SUCCESS;
}

}  // namespace konnexa

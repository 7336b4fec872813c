#include "platform/windows/known_folders.h"

// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "platform/user_folders.h"
#include "platform/windows/wide_text.h"

namespace konnexa {
namespace {

std::string KnownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &path);
    std::string folder = SUCCEEDED(result) && path != nullptr ? Utf8FromWide(path) : std::string();
    // Freed whether or not the call succeeded.
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::string ApplicationDataFolder() {
    return KnownFolder(FOLDERID_RoamingAppData);
}

std::string DocumentsFolder() {
    return KnownFolder(FOLDERID_Documents);
}

std::string UserDataFolder() {
    // Usage figures belong to this machine: they do not roam with the profile.
    return KnownFolder(FOLDERID_LocalAppData);
}

}  // namespace konnexa

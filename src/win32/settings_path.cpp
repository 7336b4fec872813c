/*
 * Builds the settings folder and file paths from an application-data folder and the executable's
 * path, and finds both for the running process. SettingsFolderPath puts the executable's folder in
 * front of a relative application-data folder and adds the executable's base name;
 * SettingsFilePath adds that base name again with ".ini". ProgramSettingsFilePath creates the
 * folder before it returns the file path.
 */
#include "win32/settings_path.h"

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "platform/windows/known_folders.h"
#include "platform/windows/wide_text.h"
#include "support/file_names.h"

namespace konnexa {

namespace {

// The fallback keeps the folder and the file from being named by an empty string when the path
// gives no base name.
std::string BaseName(std::string_view executablePath) {
    const std::string base = FileBaseName(executablePath);
    return base.empty() ? std::string("Konnexa") : base;
}

}  // namespace

std::string SettingsFolderPath(std::string_view appDataFolder, std::string_view executablePath) {
    if (appDataFolder.empty()) {
        return {};
    }
    std::string folder = IncludeBackslash(appDataFolder);
    // A relative folder is taken from the program's folder.
    if (folder.size() >= 3 && folder[1] != ':') {
        // Only the second character is looked at: a folder with no drive colon there gets the
        // executable's folder, trailing separator included, in front; without a separator in the
        // executable path the folder stays as given.
        const std::size_t slash = executablePath.find_last_of("\\/");
        if (slash != std::string_view::npos) {
            folder = std::string(executablePath.substr(0, slash + 1)) + folder;
        }
    }
    return folder + BaseName(executablePath);
}

std::string SettingsFilePath(std::string_view appDataFolder, std::string_view executablePath) {
    const std::string folder = SettingsFolderPath(appDataFolder, executablePath);
    if (folder.empty()) {
        return {};
    }
    return IncludeBackslash(folder) + BaseName(executablePath) + ".ini";
}

std::string ExecutablePath() {
    // GetModuleFileNameW returns the buffer's size when the path was cut short, so only a shorter
    // length is a whole path; otherwise the buffer doubles, 260 to 520 and on, and 0 means
    // failure.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return Utf8FromWide(path);
        }
        path.resize(path.size() * 2);
    }
}

std::string ProgramFolder() {
    const std::string path = ExecutablePath();
    const std::size_t slash = path.find_last_of("\\/");
    // Keeps the trailing separator, so "C:\Apps\k.exe" gives "C:\Apps\"; empty when there is no
    // separator.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramSettingsFilePath() {
    const std::string appData = ApplicationDataFolder();
    const std::string executable = ExecutablePath();
    const std::string folder = SettingsFolderPath(appData, executable);
    if (!folder.empty()) {
        // Its result does not matter: a folder that cannot be made shows when the file is
        // written, and the settings are then not kept.
        SHCreateDirectoryExW(nullptr, WideFromUtf8(folder).c_str(), nullptr);
    }
    // Built from the same two inputs as the folder just created, so the file lies inside it.
    return SettingsFilePath(appData, executable);
}

}  // namespace konnexa

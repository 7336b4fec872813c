#pragma once

#include <string>
#include <string_view>

namespace konnexa {

// The settings file of the Windows program: the application-data folder (the program's folder
// in front of it when it is relative), the executable's base name as the folder, and the base
// name with ".ini" as the file, as in "...\AppData\Roaming\Konnexa\Konnexa.ini". Empty when
// no application-data folder is known.
std::string SettingsFilePath(std::string_view appDataFolder, std::string_view executablePath);
std::string SettingsFolderPath(std::string_view appDataFolder, std::string_view executablePath);

// The same for this process, with the folder created when it is missing.
std::string ProgramSettingsFilePath();
// The full path of this process's executable and its folder with a trailing "\".
std::string ExecutablePath();
std::string ProgramFolder();

}  // namespace konnexa

#pragma once

#include <QString>

namespace konnexa {

// The folder of the settings file: the per-user config folder followed by the base name of the
// executable. A relative config folder is taken from the program's folder. Without a config
// folder (the user has no home) there is no settings file: both give the empty text.
QString SettingsFolder(const QString& configFolder, const QString& executablePath,
                       const QString& programFolder);
// The settings file in that folder: base name + ".ini".
QString SettingsFilePath(const QString& configFolder, const QString& executablePath,
                         const QString& programFolder);

// Both for the running program.
QString SettingsFolder();
QString SettingsFilePath();

}  // namespace konnexa

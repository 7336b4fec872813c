#pragma once

#include <QString>
#include <QStringList>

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

// The places where the program's documentation (its README) may be, most fitting first: the
// documentation folder of an installation beside programFolder, then, for a program run from
// its build tree, the README of its sources.
QStringList DocumentationCandidates(const QString& programFolder);

}  // namespace konnexa

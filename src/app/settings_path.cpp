#include "app/settings_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "support/file_names.h"

namespace konnexa {

namespace {

QString BaseName(const QString& executablePath) {
    QString base = QString::fromStdString(FileBaseName(executablePath.toStdString()));
    // A name that starts with a dot would leave nothing to name the folder and file by.
    if (base.isEmpty()) {
        base = QStringLiteral("konnexa");
    }
    return base;
}

QString IncludeSlash(const QString& path) {
    return QString::fromStdString(IncludeBackslash(path.toStdString()));
}

}  // namespace

QString SettingsFolder(const QString& configFolder, const QString& executablePath,
                       const QString& programFolder) {
    QString folder = IncludeSlash(configFolder);
    if (QDir::isRelativePath(configFolder)) {
        folder = IncludeSlash(programFolder) + folder;
    }
    return folder + BaseName(executablePath);
}

QString SettingsFilePath(const QString& configFolder, const QString& executablePath,
                         const QString& programFolder) {
    return IncludeSlash(SettingsFolder(configFolder, executablePath, programFolder)) +
           BaseName(executablePath) + QStringLiteral(".ini");
}

QString SettingsFolder() {
    return SettingsFolder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                          QCoreApplication::applicationFilePath(),
                          QCoreApplication::applicationDirPath());
}

QString SettingsFilePath() {
    return SettingsFilePath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                            QCoreApplication::applicationFilePath(),
                            QCoreApplication::applicationDirPath());
}

}  // namespace konnexa

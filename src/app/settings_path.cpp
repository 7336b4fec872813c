#include "app/settings_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "support/file_names.h"

namespace konnexa {

namespace {

// The executable's name up to its first dot. Executables here seldom have one: such a name is
// taken whole, and one that starts with a dot (or no name at all) gives the program's name.
QString BaseName(const QString& executablePath) {
    const QString base = QString::fromStdString(FileBaseName(executablePath.toStdString()));
    if (!base.isEmpty()) {
        return base;
    }
    const QString name = QFileInfo(executablePath).fileName();
    if (name.isEmpty() || name.contains(QLatin1Char('.'))) {
        return QStringLiteral("konnexa");
    }
    return name;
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

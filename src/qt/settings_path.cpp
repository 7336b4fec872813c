#include "qt/settings_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/user_folders.h"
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

// The per-user config folder. Without HOME the toolkit would take the root folder for the
// home; the user database knows the real one. Empty when nothing names a home.
QString ConfigFolder() {
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(configHome) || !qEnvironmentVariableIsEmpty("HOME")) {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }
    const std::string home = UserHomeFolder();
    return home.empty() ? QString()
                        : IncludeSlash(QString::fromStdString(home)) + QStringLiteral(".config");
}

}  // namespace

QString SettingsFolder(const QString& configFolder, const QString& executablePath,
                       const QString& programFolder) {
    if (configFolder.isEmpty()) {
        return {};
    }
    QString folder = IncludeSlash(configFolder);
    if (QDir::isRelativePath(configFolder)) {
        folder = IncludeSlash(programFolder) + folder;
    }
    return folder + BaseName(executablePath);
}

QString SettingsFilePath(const QString& configFolder, const QString& executablePath,
                         const QString& programFolder) {
    if (configFolder.isEmpty()) {
        return {};
    }
    return IncludeSlash(SettingsFolder(configFolder, executablePath, programFolder)) +
           BaseName(executablePath) + QStringLiteral(".ini");
}

QString SettingsFolder() {
    return SettingsFolder(ConfigFolder(), QCoreApplication::applicationFilePath(),
                          QCoreApplication::applicationDirPath());
}

QString SettingsFilePath() {
    return SettingsFilePath(ConfigFolder(), QCoreApplication::applicationFilePath(),
                            QCoreApplication::applicationDirPath());
}

QStringList DocumentationCandidates(const QString& programFolder) {
    QStringList candidates{QDir::cleanPath(
        programFolder + QStringLiteral("/" KONNEXA_DOC_FROM_PROGRAM "/Handbuch.txt"))};
#ifdef KONNEXA_SOURCE_USER_GUIDE
    candidates << QStringLiteral(KONNEXA_SOURCE_USER_GUIDE);
#endif
    return candidates;
}

}  // namespace konnexa

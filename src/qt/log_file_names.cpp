/*
 * Helpers for log file names: placeholder expansion, a path's folder part, and trimming.
 */
#include "qt/log_file_names.h"

#include <QStandardPaths>

namespace konnexa {

namespace {

// Adds the slash only when it is missing, so "%appdata%logs" becomes the config folder, one "/",
// then "logs".
QString WithSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

}  // namespace

QString ExpandPathPlaceholders(const QString& path) {
    QString result = path;
    result.replace(QStringLiteral("%mydocuments%"),
                   WithSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
                   Qt::CaseInsensitive);
    result.replace(
        QStringLiteral("%appdata%"),
        WithSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)),
        Qt::CaseInsensitive);
    return result;
}

// Only "/" counts as a separator: "/tmp/a.log" gives "/tmp/", and "a.log" gives an empty string.
QString FolderPart(const QString& fileName) {
    const auto slash = fileName.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

// Every code unit up to 32 is trimmed from both ends, so spaces, tabs and line ends all go: "  a
// b\n" gives "a b".
QString TrimBlanksAndControls(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32) {
        ++first;
    }
    while (last > first && text[last - 1].unicode() <= 32) {
        --last;
    }
    return text.mid(first, last - first);
}

}  // namespace konnexa

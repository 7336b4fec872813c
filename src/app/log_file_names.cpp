#include "app/log_file_names.h"

#include <QStandardPaths>

namespace konnexa {

namespace {

QString WithSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

// A time format without its zone fields ("t", "tt", ...) and the blanks before them; text in
// single quotes is kept as it is.
QString WithoutZone(const QString& format) {
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('t')) {
            while (result.endsWith(QLatin1Char(' '))) {
                result.chop(1);
            }
            continue;
        }
        result += c;
    }
    return result.trimmed();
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

QString FolderPart(const QString& fileName) {
    const auto slash = fileName.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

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

namespace {

// The locale's short date with the year written in full: a log outlives its century's
// first two digits.
QString WithFullYear(QString format) {
    if (!format.contains(QStringLiteral("yyyy"))) {
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    }
    return format;
}

}  // namespace

QString LogDateTimeText(const QDateTime& time, const QLocale& locale) {
    return locale.toString(time.date(), WithFullYear(locale.dateFormat(QLocale::ShortFormat))) +
           QLatin1Char(' ') +
           locale.toString(time.time(), WithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

}  // namespace konnexa

// The settings of the window: read once at creation, written once at destruction.
#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include "monitor/connection_monitor.h"
#include "qt/connection_extras.h"
#include "qt/main_form.h"
#include "qt/settings_path.h"
#include "qt/texts.h"
#include "qt/window_settings.h"
#include "shell/window_bounds.h"
#include "support/ini_file.h"
#include "support/text_fields.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

namespace konnexa {

namespace {

constexpr std::uint32_t kShortestInterval = 500;

// Room for the desktop's frame around the window (borders and title bar), which is not known
// before the window is shown; the window's place is its frame's, its size that of its inside.
constexpr int kFrameWidth = 2 * 8;
constexpr int kFrameHeight = 32 + 8;

// The usable areas of the screens for the inside of the window, the primary screen first.
std::vector<WindowRect> ScreenAreas() {
    std::vector<WindowRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const auto add = [&areas](const QScreen* screen) {
        const QRect area = screen->availableGeometry();
        areas.push_back(
            {area.x(), area.y(), area.width() - kFrameWidth, area.height() - kFrameHeight});
    };
    if (primary != nullptr) {
        add(primary);
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            add(screen);
        }
    }
    return areas;
}

int WindowStateNumber(Qt::WindowStates state) {
    if (state & Qt::WindowMinimized) {
        return 1;
    }
    if (state & Qt::WindowMaximized) {
        return 2;
    }
    return 0;
}

// The settings file's content; nothing, with a message on standard error, when it is there
// but cannot be read.
std::optional<IniFile> LoadSettingsFile(const QString& path) {
    std::error_code error;
    std::optional<IniFile> file = IniFile::Load(path.toStdString(), &error);
    if (!file) {
        std::fprintf(stderr,
                     "konnexa: Die Einstellungsdatei \"%s\" kann nicht gelesen werden: %s; sie "
                     "wird nicht überschrieben.\n",
                     qUtf8Printable(path), error.message().c_str());
    }
    return file;
}

}  // namespace

QString TMainForm::SettingsPath() const {
    return options_.settingsPath.isEmpty() ? SettingsFilePath() : options_.settingsPath;
}

void TMainForm::LoadSettings() {
    const QString path = SettingsPath();
    std::optional<IniFile> file;
    if (path.isEmpty()) {
        std::fputs(
            "konnexa: Kein Benutzerordner bekannt; die Einstellungen werden nicht "
            "gespeichert.\n",
            stderr);
    } else {
        QDir().mkpath(QFileInfo(path).absolutePath());
        file = LoadSettingsFile(path);
    }
    // A file that cannot be read gives the defaults; it is not written over at exit.
    const MainFormSettings s = ReadMainFormSettings(file ? *file : IniFile());

    if (!s.bounds.empty()) {
        if (ReadIntField(s.bounds, 4, 0) == 2) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            const WindowRect designed{x(), y(), width(), height()};
            const WindowRect stored{ReadIntField(s.bounds, 0, designed.left),
                                    ReadIntField(s.bounds, 1, designed.top),
                                    ReadIntField(s.bounds, 2, designed.width),
                                    ReadIntField(s.bounds, 3, designed.height)};
            // A hand-edited or outdated file must not leave the window larger than the screen
            // or out of reach.
            const WindowRect bounds = StartBounds(stored, designed, ScreenAreas());
            resize(bounds.width, bounds.height);
            move(bounds.left, bounds.top);
        }
    }

    sb->setVisible(s.showStatusBar);
    miTrayIcon->setChecked(s.showTrayIcon);
    actByName->setChecked(s.showByName);
    actShowUDP->setChecked(s.showUdp);
    actAllEndpoints->setChecked(s.showAllEndpoints);
    actAutoRefresh->setChecked(s.autoRefresh);
    actAutosave->setChecked(s.autoSave);
    miAutoHint->setChecked(s.autoHint);
    actAppend->setChecked(s.appendFile);

    LogFileName = QString::fromStdString(s.lastFile);
    actSave->setStatusTip(texts::SaveHintPrefix() + LogFileName);

    // The connection page's own options, before the list's widths: traffic columns shown
    // after the list's own are not the list's.
    extras_->LoadSettings(file ? *file : IniFile());

    if (!s.listViewColumns.empty()) {
        QHeaderView& header = *ListView->horizontalHeader();
        const int listColumns = static_cast<int>(monitor_->List().ColumnCount());
        // The last column takes the remaining width and is never set.
        for (int column = 0; column < listColumns - 1; ++column) {
            header.resizeSection(
                column, ReadIntField(s.listViewColumns, column, header.sectionSize(column)));
        }
    }

    CurrentPage = s.action;
    if (static_cast<std::uint32_t>(CurrentPage) <= 5) {
        SetVisiblePageQuietly(CurrentPage);
    }

    SetTimerInterval(std::max(s.interval, kShortestInterval));
}

void TMainForm::SaveSettings() {
    const QString path = SettingsPath();
    if (path.isEmpty()) {
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The user's other sections are kept only if the file can be read now.
    std::optional<IniFile> file = LoadSettingsFile(path);
    if (!file) {
        return;
    }

    MainFormSettings s;
    s.bounds = FormatBounds(x(), y(), width(), height(), WindowStateNumber(windowState()));
    s.showStatusBar = !sb->isHidden();
    s.showTrayIcon = miTrayIcon->isChecked();
    s.showByName = actByName->isChecked();
    s.showUdp = actShowUDP->isChecked();
    s.showAllEndpoints = actAllEndpoints->isChecked();
    s.autoRefresh = actAutoRefresh->isChecked();
    s.autoSave = actAutosave->isChecked();
    s.autoHint = miAutoHint->isChecked();
    s.appendFile = actAppend->isChecked();
    s.action = CurrentPage;
    s.interval = cycle_.TimerInterval();
    s.lastFile = LogFileName.toStdString();
    const QHeaderView& header = *ListView->horizontalHeader();
    const int listColumns = static_cast<int>(monitor_->List().ColumnCount());
    for (int column = 0; column < listColumns; ++column) {
        s.listViewColumns += std::to_string(header.sectionSize(column)) + ';';
    }
    // Before the window's section, which stays the file's last.
    extras_->SaveSettings(*file);
    WriteMainFormSettings(*file, s);
    // A file that cannot be written keeps its old content.
    if (const std::error_code error = file->Save(path.toStdString())) {
        std::fprintf(stderr,
                     "konnexa: Die Einstellungsdatei \"%s\" kann nicht geschrieben werden: %s\n",
                     qUtf8Printable(path), error.message().c_str());
    }
}

}  // namespace konnexa

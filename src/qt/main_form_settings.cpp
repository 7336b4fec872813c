// Creation and destruction of the window: what only the window knows of its place and
// columns goes to the shell, which reads and writes the settings; what it returns is applied.
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSocketNotifier>
#include <QTableView>

#include <vector>

#include "platform/platform.h"
#include "qt/connection_page.h"
#include "qt/main_form.h"
#include "qt/settings_path.h"
#include "shell/window_bounds.h"

namespace konnexa {

namespace {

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

// Whether the window system lets the program place its window; a Wayland compositor places
// windows itself, and a window there does not learn where it is.
bool PlacesWindows() {
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

}  // namespace

namespace {

int WindowStateNumber(Qt::WindowStates state) {
    if (state & Qt::WindowMinimized) {
        return 1;
    }
    if (state & Qt::WindowMaximized) {
        return 2;
    }
    return 0;
}

}  // namespace

QString TMainForm::SettingsPath() const {
    return options_.settingsPath.isEmpty() ? SettingsFilePath() : options_.settingsPath;
}

void TMainForm::FormCreate() {
    const StartFacts facts{{x(), y(), width(), height()},
                           ScreenAreas(),
                           connectionPage_->ColumnWidths(),
                           PlacesWindows()};
    const StartPlacement placement = shell_.FormCreate(facts);
    if (!placement.showMainForm) {
        options_.showWarning(nullptr, QString::fromStdString(placement.warning));
        showMainForm_ = false;
        options_.terminate();
    }

    if (placement.maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else if (placement.bounds) {
        resize(placement.bounds->width, placement.bounds->height);
        if (facts.placesWindows) {
            move(placement.bounds->left, placement.bounds->top);
        }
    }
    connectionPage_->ShowView(placement.columnWidths);
    setWindowTitle(QString::fromStdString(placement.caption));

    if (const Notification* notification = platform_.resolver->Notifier()) {
        hostNameNotifier_ =
            new QSocketNotifier(notification->NativeHandle(), QSocketNotifier::Read, this);
        connect(hostNameNotifier_, &QSocketNotifier::activated, this,
                [this] { Guarded([this] { DrainHostNames(); }); });
    }
}

EndFacts TMainForm::CollectEndFacts() {
    return {{x(), y(), width(), height()},
            WindowStateNumber(windowState()),
            connectionPage_->ColumnWidths()};
}

void TMainForm::FormDestroy() {
    if (shell_.Destroyed()) {
        return;
    }
    connectionPage_->StoreColumnWidths();
    shell_.FormDestroy(CollectEndFacts());
}

void TMainForm::SessionEnding() {
    Guarded([this] {
        if (!shell_.Destroyed()) {
            connectionPage_->StoreColumnWidths();
            shell_.SessionEnding(CollectEndFacts());
        }
    });
}

}  // namespace konnexa

#include "qt/main_form.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "platform/platform.h"
#include "qt/connection_extras.h"
#include "qt/connection_page.h"
#include "qt/error_display.h"
#include "qt/message_dialog.h"
#include "qt/notification_area_watch.h"
#include "qt/options_page.h"
#include "qt/qt_collator.h"
#include "qt/report_model.h"
#include "qt/settings_path.h"
#include "qt/startup_activation.h"
#include "qt/statistics_page.h"
#include "qt/texts.h"
#include "qt/usage_page_view.h"
#include "shell/window_layout.h"
#include "usage/usage_store.h"

namespace konnexa {

namespace {

TMainForm::Options WithDefaults(TMainForm::Options options) {
    if (!options.showError) {
        options.showError = ShowErrorBox;
    }
    if (!options.showWarning) {
        options.showWarning = [](QWidget*, const QString& text) { ShowWarning(text, 0); };
    }
    if (!options.openUrl) {
        options.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    }
    if (!options.chooseSaveFile) {
        options.chooseSaveFile = ChooseSaveFile;
    }
    if (!options.startProgram) {
        options.startProgram = [](const QString& program) {
            return QProcess::startDetached(program, {});
        };
    }
    if (!options.terminate) {
        options.terminate = [] { QCoreApplication::exit(0); };
    }
    return options;
}

std::vector<std::string> DocumentationPlaces() {
    std::vector<std::string> places;
    for (const QString& place : DocumentationCandidates(QCoreApplication::applicationDirPath())) {
        places.push_back(place.toStdString());
    }
    return places;
}

ShellPaths PathsOf(const TMainForm::Options& options) {
    return {
        (options.settingsPath.isEmpty() ? SettingsFilePath() : options.settingsPath).toStdString(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString(),
        QCoreApplication::applicationDirPath().toStdString(),
        // The desktops' firewall settings programs; none installed, nothing happens.
        {"firewall-config", "gufw"},
        DocumentationPlaces(),
        !options.usageDatabase.isEmpty() ? options.usageDatabase.toStdString()
        : options.settingsPath.isEmpty() ? DefaultUsageDatabasePath()
                                         : std::string()};
}

}  // namespace

TMainForm::TMainForm(Platform& platform, Options options, QWidget* parent)
    : QMainWindow(parent),
      platform_(platform),
      options_(WithDefaults(std::move(options))),
      shell_(port_, platform_, *collator_, PathsOf(options_)) {
    setObjectName(QStringLiteral("MainForm"));

    LoadImages();
    setWindowIcon(QIcon(QStringLiteral(":/konnexa.svg")));
    setWindowTitle(texts::DesignedCaption());
    move(kDesignedBounds.left, kDesignedBounds.top);
    resize(kDesignedBounds.width, kDesignedBounds.height);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    SetTimerInterval(5000);
    connect(Timer, &QTimer::timeout, this, [this] { Guarded([this] { TimerTimer(); }); });
    SampleTimer = new QTimer(this);
    SampleTimer->setObjectName(QStringLiteral("SampleTimer"));
    connect(SampleTimer, &QTimer::timeout, this,
            [this] { Guarded([this] { shell_.SampleTimerFired(); }); });

    CreateCommands();
    CreatePages();
    CreateMenus();
    CreateStatusBar();
    CreateTray();
    WatchNotificationArea();

    // The update pass runs whenever the program is about to wait for input.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { Guarded([this] { ACLUpdate(); }); });
    }
    // Hints go to the status bar only, and no tooltips are shown.
    qApp->installEventFilter(this);

    FormCreate();
    shell_.NotificationAreaChanged();
}

TMainForm::~TMainForm() {
    qApp->removeEventFilter(this);
    FormDestroy();
    // The views let go of their models before the models and lists go.
    lists_.Detach();
}

bool TMainForm::TrayAvailable() const {
    if (options_.trayAvailable) {
        return *options_.trayAvailable;
    }
    // Asked each time: a panel with a notification area may come or go while the program runs.
    // Where the toolkit found the bus's notification area at its start, it draws the icon
    // there and keeps its first answer: the watch's answer is the one that holds now.
    if (areaWatch_ != nullptr && areaWatch_->WatcherAtStart().value_or(false)) {
        return areaWatch_->HostRegistered();
    }
    // Otherwise only the X11 system tray can show it, which the toolkit finds anew each time.
    return QGuiApplication::platformName() == QStringLiteral("xcb") &&
           QSystemTrayIcon::isSystemTrayAvailable();
}

void TMainForm::FormActivate() {
    shell_.FormActivate();
}

void TMainForm::DrainHostNames() {
    shell_.HostNamesArrived();
    connectionPage_->Model().Flush();
}

ConnectionExtras& TMainForm::Extras() {
    return connectionPage_->Extras();
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        Guarded([this] { shell_.Activated(); });
    }
    return QMainWindow::event(event);
}

void TMainForm::WatchActivation(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationStateChange) {
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
            Qt::ApplicationActive) {
            cycle_.Activation().ProgramDeactivated();
        }
        return;
    }
    // The program's own dialogs and message boxes; menus and tooltips take no activation.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr || widget == this || !widget->isWindow() ||
        widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip) {
        return;
    }
    if (event->type() == QEvent::WindowActivate) {
        cycle_.Activation().OwnWindowActivated();
    } else if (event->type() == QEvent::Hide) {
        cycle_.Activation().OwnWindowClosed();
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    WatchActivation(watched, event);
    if (optionsPage_ != nullptr) {
        optionsPage_->WatchEvent(watched, event);
    }
    switch (event->type()) {
        case QEvent::StatusTip: {
            const QString hint = static_cast<QStatusTipEvent*>(event)->tip();
            Guarded([this, &hint] { ApplicationEvents1Hint(hint); });
            return true;  // the status bar's own message would hide its panels
        }
        case QEvent::ToolTip:
            // The window shows none; the tray icon, a window of its own, keeps its own.
            if (const auto* widget = qobject_cast<const QWidget*>(watched);
                widget != nullptr && widget->window() == this) {
                return true;
            }
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    Guarded([this, &canClose] { FormCloseQuery(canClose); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    // The main window closing ends the program.
    options_.terminate();
}

void TMainForm::changeEvent(QEvent* event) {
    // Handed on once the toolkit has finished the state change, which a window hidden in the
    // middle of it would leave half done; a change undone meanwhile is not handed on.
    if (event->type() == QEvent::WindowStateChange) {
        const bool minimized = isMinimized();
        if (minimized && !wasMinimized_) {
            wasMinimized_ = true;
            QTimer::singleShot(0, this, [this] {
                if (isMinimized()) {
                    Guarded([this] { ApplicationEvents1Minimize(); });
                }
            });
        } else if (!minimized && wasMinimized_) {
            wasMinimized_ = false;
            QTimer::singleShot(0, this, [this] {
                if (!isMinimized()) {
                    Guarded([this] { ApplicationEvents1Restore(); });
                }
            });
        }
    }
    QMainWindow::changeEvent(event);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Guarded([this] { FormResize(); });
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The first showing refreshes the page once, after the window has been drawn; the
    // activation that the desktop gives the new window belongs to it.
    if (shell_.WindowShown()) {
        QTimer::singleShot(0, this, [this] { Guarded([this] { FormActivate(); }); });
    }
}

void TMainForm::Guarded(const std::function<void()>& handler) {
    konnexa::Guarded(cycle_, handler);
}

void TMainForm::OnTriggered(QAction* command, bool checked) {
    // Qt flips the check of a checkable action before it reports the trigger; the command's
    // handler decides the check, so the flip is undone first.
    if (command->isCheckable()) {
        command->setChecked(!checked);
    }
    Guarded([this, command] { Execute(command); });
}

bool TMainForm::Execute(QAction* command) {
    const std::optional<CommandId> id = acl_.Find(command);
    return id && shell_.Execute(*id);
}

void TMainForm::MirrorCommand(CommandId id) {
    acl_.Mirror(shell_.Commands(), id);
}

void TMainForm::ShowFromOutside(const QByteArray& activationToken, const QByteArray& startupId) {
    Guarded([&] {
        // A compositor lets a window take the front only with a token of the user's action;
        // the toolkit takes it from the environment when the window asks to be activated.
        if (!activationToken.isEmpty()) {
            qputenv("XDG_ACTIVATION_TOKEN", activationToken);
        }
        if (!isVisible()) {
            show();
        }
        if (isMinimized()) {
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        }
        raise();
        activateWindow();
        // On X11 the launch's startup id says when the user asked for the window.
        ActivateForStartup(*this, startupId);
    });
}

}  // namespace konnexa

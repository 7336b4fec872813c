#pragma once

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "monitor/report_list.h"
#include "qt/command_actions.h"
#include "qt/page_parts.h"
#include "qt/qt_collator.h"
#include "qt/qt_window_port.h"
#include "qt/save_file_dialog.h"
#include "shell/main_shell.h"

class QAction;
class QLabel;
class QMenu;
class QSocketNotifier;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QTableView;
class QTimer;
class QUrl;

namespace konnexa {

struct Platform;
class Collator;
class ConnectionExtras;
class ConnectionMonitor;
class ConnectionPage;
class ConnectionSort;
class OptionsPage;
class ReportList;
class ReportModel;
class NotificationAreaWatch;
class StatisticsPage;
class UsagePageView;

// The program's one window: the page control with its eight pages (the connection page, the
// four table pages, the statistics page, the options page and the usage page), the menus, popup
// menus and status bar, the actions that show the shell's command table, and the tray icon. It
// hands every event to the shell and does what the shell asks through its window port; the rules
// are the shell's.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // How the window reaches the world outside it; tests replace these.
    struct Options {
        // The standard error display (critical icon, application title, message).
        std::function<void(QWidget* parent, const QString& message)> showError;
        // The warning at start when the socket layer cannot start.
        std::function<void(QWidget* parent, const QString& message)> showWarning;
        // Opens a folder, a file or a web address with the desktop's default handler.
        std::function<bool(const QUrl& url)> openUrl;
        // Asks for a file name to save under, confirming before an existing file is replaced;
        // nothing when the user cancels.
        std::function<std::optional<QString>(QWidget* parent, const SaveFileRequest& request)>
            chooseSaveFile;
        // Starts a program found on the search path, with no arguments.
        std::function<bool(const QString& program)> startProgram;
        // Ends the event loop at once; the window is destroyed by whoever owns it.
        std::function<void()> terminate;
        // Whether the desktop has a notification area; asked of the desktop when not given.
        std::optional<bool> trayAvailable;
        // The bus on which the notification area is asked (an address); the session bus when
        // empty.
        QString notificationBus;
        // The settings file; derived from the executable and the config folder when empty.
        QString settingsPath;
        // The usage database; when empty, the user's own, except for a window with a settings
        // file of its own (a test's), which keeps no usage.
        QString usageDatabase;
    };

private:
    // The shell and the port through which it reaches this window; before the window's fields
    // below, which are the shell's.
    Platform& platform_;
    Options options_;
    QtWindowPort port_{*this};
    std::unique_ptr<QtCollator> collator_ = std::make_unique<QtCollator>();
    MainShell shell_;
    RefreshCycle& cycle_ = shell_.Cycle();

public:
    explicit TMainForm(Platform& platform, Options options = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // False when the socket layer could not start: the window must not be shown and the
    // program ends.
    bool ShowMainForm() const { return showMainForm_; }
    // Asked by a second start of the program: bring the window back, in front and active, with
    // the tokens the second start was given for it (either may be empty).
    void ShowFromOutside(const QByteArray& activationToken = {}, const QByteArray& startupId = {});
    // The destroy handler: writes the settings, once. Run by the destructor, and earlier by
    // whoever sees the process end without it.
    void FormDestroy();
    // The tray's "Konnexa beenden", also run when the system asks the program to end.
    void actTerminateExecute();
    // The desktop session ends: the program ends like "Konnexa beenden", settings written now.
    void SessionEnding();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The tests reach the window's parts through it.
    friend struct MainFormTestAccess;

    // --- Fields of the window ---
    bool& Idle = cycle_.Idle;
    std::int32_t& CurrentPage = cycle_.CurrentPage;
    std::int32_t& RefreshCount = cycle_.RefreshCount;
    bool& TimerBusy = cycle_.TimerBusy;

    QString LogFileName() const { return QString::fromStdString(shell_.LogFileName()); }
    void SetLogFileName(const QString& fileName) { shell_.SetLogFileName(fileName.toStdString()); }

    MainShell& Shell() { return shell_; }
    ConnectionMonitor& Monitor() { return shell_.Monitor(); }
    // The sort of the connection list: SortColumn, SortDescending, header marks, shading.
    ConnectionSort& Sorting() { return shell_.Sorting(); }
    // The connection page's change marks, quick filter and traffic columns.
    ConnectionExtras& Extras();
    // The connection page exists once the window has built it.
    bool HasConnectionPage() const { return connectionPage_ != nullptr; }
    ReportModel& ModelOf(const QTableView* view) { return lists_.ModelOf(view); }
    const CommandActions& ACL() const { return acl_; }
    // The refresh timer's interval in milliseconds.
    std::uint32_t TimerInterval() const { return cycle_.TimerInterval(); }
    void SetTimerInterval(std::uint32_t milliseconds) { shell_.SetTimerInterval(milliseconds); }

    // --- Components ---
    // PageControl1: the page control, whose tabs are the window's pages.
    QTabWidget* PageControl1 = nullptr;
    // TabSheet2: the ARP table's page.
    QWidget* TabSheet2 = nullptr;
    // TabSheet3: the IP address table's page.
    QWidget* TabSheet3 = nullptr;
    // TabSheet4: the adapters' page.
    QWidget* TabSheet4 = nullptr;
    // TabSheet5: the routing table's page.
    QWidget* TabSheet5 = nullptr;
    // lvARP: the ARP table.
    QTableView* lvARP = nullptr;
    // lvIPAdress: the IP address table.
    QTableView* lvIPAdress = nullptr;
    // lvNIC: the adapters' table.
    QTableView* lvNIC = nullptr;
    // lvRouting: the routing table.
    QTableView* lvRouting = nullptr;
    // sb: the status bar, with its four panels.
    QStatusBar* sb = nullptr;
    QLabel* sbPanels[4] = {};
    // Timer: the refresh timer.
    QTimer* Timer = nullptr;
    // The throughput graph's sampling, apart from the refresh timer.
    QTimer* SampleTimer = nullptr;
    // TrayIcon1: the icon in the notification area.
    QSystemTrayIcon* TrayIcon1 = nullptr;
    NotificationAreaWatch* areaWatch_ = nullptr;

    // PopupMenu1: the popup menu of the connection, adapter and routing lists.
    QMenu* PopupMenu1 = nullptr;
    // PopupMenu3: the tray icon's popup menu.
    QMenu* PopupMenu3 = nullptr;

    // The commands of the original table, in its order; every other menu entry is Command(id).
    // actSave: saves the connection list into the log file.
    QAction* actSave = nullptr;
    // actSaveAs: saves the connection list under a name chosen first.
    QAction* actSaveAs = nullptr;
    // actExit: ends the program from the file menu.
    QAction* actExit = nullptr;
    // actStatusBar: shows or hides the status bar.
    QAction* actStatusBar = nullptr;
    // actAutoRefresh: refreshes the page by the timer.
    QAction* actAutoRefresh = nullptr;
    // actByName: shows host and service names in place of numbers.
    QAction* actByName = nullptr;
    // actAllEndpoints: lists listening endpoints beside connections.
    QAction* actAllEndpoints = nullptr;
    // actCloseConnection: closes the selected connection.
    QAction* actCloseConnection = nullptr;
    // actRefresh: refreshes the page showing.
    QAction* actRefresh = nullptr;
    // actAbout: the about box.
    QAction* actAbout = nullptr;
    // actOpen: brings the window back from the notification area.
    QAction* actOpen = nullptr;
    // actTerminate: ends the program from the tray icon's menu.
    QAction* actTerminate = nullptr;
    // actConnections: shows the connection page.
    QAction* actConnections = nullptr;
    // actARP: shows the ARP table's page.
    QAction* actARP = nullptr;
    // actIPAddress: shows the IP address table's page.
    QAction* actIPAddress = nullptr;
    // actNIC: shows the adapters' page.
    QAction* actNIC = nullptr;
    // actRoute: shows the routing table's page.
    QAction* actRoute = nullptr;
    // actInterface: shows the statistics page.
    QAction* actInterface = nullptr;
    // actShowUDP: lists UDP endpoints beside TCP.
    QAction* actShowUDP = nullptr;
    // actAutosave: saves the log after each automatic refresh.
    QAction* actAutosave = nullptr;
    // actAppend: writes the log file anew each time instead of adding to it.
    QAction* actAppend = nullptr;
    // The action of any command of the shell's table.
    QAction* Command(CommandId id) const { return acl_.Action(id); }

    // --- Handlers ---
    // Executes a command the way every menu, button and shortcut does; false when it did not
    // run. A failure goes on to the caller.
    bool Execute(QAction* command);
    void ACLUpdate();
    int FindPageAction(int tag) const;
    // The refresh timer's tick.
    void TimerTimer();
    // The person chose a page.
    void PageControl1Change();
    void FormResize();
    // A hint of a control under the mouse.
    void ApplicationEvents1Hint(const QString& hint);
    // The window is to close; canClose false keeps it open.
    void FormCloseQuery(bool& canClose);
    // The window was minimised, or restored from that.
    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();
    // The popup menu of the lists is about to open.
    void PopupMenu1Popup();
    // Hands the host names that have arrived to the connection list.
    void DrainHostNames();

    // Building the window.
    void LoadImages();
    void CreateCommands();
    void CreatePages();
    void CreateMenus();
    void CreateStatusBar();
    void CreateTray();
    // Follows the desktop's notification area from the tray icon's start on: the toolkit
    // decides then how it draws the icon.
    void WatchNotificationArea();

    // FormCreate and FormDestroy with their settings steps.
    void FormCreate();
    void FormActivate();
    QString SettingsPath() const;
    EndFacts CollectEndFacts();
    bool TrayAvailable() const;

    // Shows the command's state from the shell's table.
    void MirrorCommand(CommandId id);
    void SetVisiblePageQuietly(int page);

    // Runs an event handler so that no failure leaves it: a failure is shown by the standard
    // error display.
    void Guarded(const std::function<void()>& handler);
    // Tells the activation rule what the program's windows do.
    void WatchActivation(QObject* watched, QEvent* event);

    friend class QtWindowPort;
    void OnTriggered(QAction* command, bool checked);

    bool showMainForm_ = true;
    bool pageChangeDetached_ = false;
    bool wasMinimized_ = false;

    CommandActions acl_;
    QList<QIcon> tbrImages_;
    QList<QIcon> listViewImages_;

    // After the shell, whose lists they observe, so the models go first.
    PageLists lists_;
    // After the models, so that they go before them.
    std::unique_ptr<ConnectionPage> connectionPage_;
    std::unique_ptr<StatisticsPage> statisticsPage_;
    std::unique_ptr<OptionsPage> optionsPage_;
    std::unique_ptr<UsagePageView> usagePage_;
    QSocketNotifier* hostNameNotifier_ = nullptr;
};

}  // namespace konnexa

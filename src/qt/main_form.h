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
#include "qt/qt_collator.h"
#include "qt/qt_window_port.h"
#include "qt/save_file_dialog.h"
#include "shell/main_shell.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QSocketNotifier;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QTableView;
class QTimer;
class QToolBar;
class QUrl;

namespace konnexa {

struct Platform;
class Collator;
class ConnectionExtras;
class ConnectionMonitor;
class ConnectionSort;
class ReportList;
class ReportModel;
class NotificationAreaWatch;
class ThroughputGraphWidget;

// The program's one window: seven pages with views of the shell's lists, the toolbar, menus,
// popup menus, status bar and options page, the actions that show the shell's command table,
// and the tray icon. It hands every event to the shell and does what the shell asks through
// its window port; the rules are the shell's.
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
    ConnectionExtras& Extras() { return *extras_; }
    bool HasExtras() const { return extras_ != nullptr; }
    ReportModel& ModelOf(const QTableView* view);
    const CommandActions& ACL() const { return acl_; }
    // The refresh timer's interval in milliseconds.
    std::uint32_t TimerInterval() const { return cycle_.TimerInterval(); }
    void SetTimerInterval(std::uint32_t milliseconds) { shell_.SetTimerInterval(milliseconds); }

    // --- Components ---
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet6 = nullptr;
    QWidget* TabSheet8 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QTableView* ListView = nullptr;
    QTableView* lvARP = nullptr;
    QTableView* lvIPAdress = nullptr;
    QTableView* lvNIC = nullptr;
    QTableView* lvRouting = nullptr;
    QTableView* lvInt = nullptr;
    QTableView* lvIPstat = nullptr;
    QTableView* lvTCPstat = nullptr;
    QTableView* lvUDPStat = nullptr;
    QTableView* lvICMPstat = nullptr;
    QStatusBar* sb = nullptr;
    QLabel* sbPanels[4] = {};
    QTimer* Timer = nullptr;
    // The throughput graph's sampling, apart from the refresh timer.
    QTimer* SampleTimer = nullptr;
    ThroughputGraphWidget* ThroughputGraph = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    NotificationAreaWatch* areaWatch_ = nullptr;

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu3 = nullptr;

    // The commands of the original table, in its order; every other menu entry is Command(id).
    QAction* actSave = nullptr;
    QAction* actSaveAs = nullptr;
    QAction* actExit = nullptr;
    QAction* actStatusBar = nullptr;
    QAction* actAutoRefresh = nullptr;
    QAction* actByName = nullptr;
    QAction* actAllEndpoints = nullptr;
    QAction* actCloseConnection = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actAbout = nullptr;
    QAction* actOpen = nullptr;
    QAction* actTerminate = nullptr;
    QAction* actConnections = nullptr;
    QAction* actARP = nullptr;
    QAction* actIPAddress = nullptr;
    QAction* actNIC = nullptr;
    QAction* actRoute = nullptr;
    QAction* actInterface = nullptr;
    QAction* actShowUDP = nullptr;
    QAction* actAutosave = nullptr;
    QAction* actAppend = nullptr;
    // The action of any command of the shell's table.
    QAction* Command(CommandId id) const { return acl_.Action(id); }

    // --- Handlers ---
    // Executes a command the way every menu, button and shortcut does; false when it did not
    // run. A failure goes on to the caller.
    bool Execute(QAction* command);
    void ACLUpdate();
    int FindPageAction(int tag) const;
    void TimerTimer();
    void TrackBar1Change();
    void PageControl1Change();
    void FormResize();
    void ApplicationEvents1Hint(const QString& hint);
    void FormCloseQuery(bool& canClose);
    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();
    // The connection list: a click on a column header, the selection and the popup menu.
    void ListViewColumnClick(int column);
    // Hands the selected row to the shell, which enables actCloseConnection exactly while its
    // status is "HERGESTELLT"; run when the selection changes.
    void ListViewSelectItem();
    void PopupMenu1Popup();
    // Hands the host names that have arrived to the connection list.
    void DrainHostNames();
    // The options page's file name controls.
    void Button1Click();
    void Edit1Exit();

    // Building the window.
    void LoadImages();
    void CreateCommands();
    void CreatePages();
    QWidget* CreateConnectionPage();
    QWidget* CreateOptionsPage();
    QWidget* CreateStatisticsPage();
    QTableView* CreateList(QWidget* parent, const char* name, ReportList& list);
    void CreateMenus();
    void CreateStatusBar();
    void CreateTray();
    // Follows the desktop's notification area from the tray icon's start on: the toolkit
    // decides then how it draws the icon.
    void WatchNotificationArea();
    QCheckBox* BindCheckBox(QCheckBox* box, CommandId command);

    // FormCreate and FormDestroy with their settings steps.
    void FormCreate();
    void FormActivate();
    QString SettingsPath() const;
    EndFacts CollectEndFacts();
    int ListColumnCount();
    bool TrayAvailable() const;

    void ShowSortMarks();
    void CentrePanel1();
    // Shows the command's state from the shell's table.
    void MirrorCommand(CommandId id);
    void SetVisiblePageQuietly(int page);

    // Runs an event handler so that no failure leaves it: a failure is shown by the standard
    // error display.
    void Guarded(const std::function<void()>& handler);
    // Tells the activation rule what the program's windows do.
    void WatchActivation(QObject* watched, QEvent* event);
    void ShowFailure(const std::exception& failure);

    friend class QtWindowPort;
    void OnTriggered(QAction* command, bool checked);

    bool showMainForm_ = true;
    bool pageChangeDetached_ = false;
    bool wasMinimized_ = false;

    CommandActions acl_;
    QList<QIcon> tbrImages_;
    QList<QIcon> listViewImages_;

    // After the shell, whose lists they observe, so the models go first.
    std::vector<std::pair<const QTableView*, std::unique_ptr<ReportModel>>> models_;
    // After the models, so that it goes before them.
    std::unique_ptr<ConnectionExtras> extras_;
    QSocketNotifier* hostNameNotifier_ = nullptr;
};

}  // namespace konnexa

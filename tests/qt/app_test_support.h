#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/fake_seams.h"
#include "platform/platform_error.h"
#include "qt/connection_page.h"
#include "qt/main_form.h"
#include "qt/options_page.h"
#include "qt/statistics_page.h"
#include "qt/usage_page_view.h"

namespace konnexa {

// The window's parts that the tests reach, by the names of the window description: its widgets,
// commands, fields and handlers, also those of its pages. The window keeps them to itself; the
// program reaches them only through its own events.
struct MainFormTestAccess {
    TMainForm& form;
    ConnectionPage& connections = *form.connectionPage_;
    StatisticsPage& statistics = *form.statisticsPage_;
    OptionsPage& options = *form.optionsPage_;
    UsagePageView& usage = *form.usagePage_;

    bool& Idle = form.Idle;
    std::int32_t& CurrentPage = form.CurrentPage;
    std::int32_t& RefreshCount = form.RefreshCount;
    bool& TimerBusy = form.TimerBusy;

    QTabWidget*& PageControl1 = form.PageControl1;
    QWidget*& TabSheet1 = connections.TabSheet1;
    QWidget*& TabSheet6 = statistics.TabSheet6;
    QWidget*& TabSheet8 = options.TabSheet8;
    QWidget*& TabSheetUsage = usage.TabSheetUsage;
    QTableView*& lvUsage = usage.lvUsage;
    QLabel*& UsageHints = usage.UsageHints;
    UsageChartWidget*& HoursChart = usage.HoursChart;
    UsageChartWidget*& DaysChart = usage.DaysChart;
    QToolBar*& ToolBar1 = connections.ToolBar1;
    QTableView*& ListView = connections.ListView;
    QTableView*& lvARP = form.lvARP;
    QTableView*& lvIPAdress = form.lvIPAdress;
    QTableView*& lvNIC = form.lvNIC;
    QTableView*& lvRouting = form.lvRouting;
    QTableView*& lvInt = statistics.lvInt;
    QTableView*& lvIPstat = statistics.lvIPstat;
    QTableView*& lvTCPstat = statistics.lvTCPstat;
    QTableView*& lvUDPStat = statistics.lvUDPStat;
    QTableView*& lvICMPstat = statistics.lvICMPstat;
    QStatusBar*& sb = form.sb;
    QLabel* (&sbPanels)[kStatusPanelCount] = form.sbPanels;
    QTimer*& Timer = form.Timer;
    QTimer*& SampleTimer = form.SampleTimer;
    ThroughputGraphWidget*& ThroughputGraph = statistics.ThroughputGraph;
    QSystemTrayIcon*& TrayIcon1 = form.TrayIcon1;
    QFrame*& Panel1 = options.Panel1;
    QLabel*& Label1 = options.Label1;
    QSlider*& TrackBar1 = options.TrackBar1;
    QCheckBox*& CheckBox1 = options.CheckBox1;
    QCheckBox*& CheckBox2 = options.CheckBox2;
    QCheckBox*& CheckBox3 = options.CheckBox3;
    QLineEdit*& Edit1 = options.Edit1;
    QPushButton*& Button1 = options.Button1;
    QMenu*& PopupMenu1 = form.PopupMenu1;

    QAction*& actSave = form.actSave;
    QAction*& actSaveAs = form.actSaveAs;
    QAction*& actStatusBar = form.actStatusBar;
    QAction*& actAutoRefresh = form.actAutoRefresh;
    QAction*& actByName = form.actByName;
    QAction*& actAllEndpoints = form.actAllEndpoints;
    QAction*& actCloseConnection = form.actCloseConnection;
    QAction*& actRefresh = form.actRefresh;
    QAction*& actAbout = form.actAbout;
    QAction*& actTerminate = form.actTerminate;
    QAction*& actARP = form.actARP;
    QAction*& actIPAddress = form.actIPAddress;
    QAction*& actNIC = form.actNIC;
    QAction*& actRoute = form.actRoute;
    QAction*& actInterface = form.actInterface;
    QAction*& actShowUDP = form.actShowUDP;
    QAction*& actAutosave = form.actAutosave;
    QAction*& actAppend = form.actAppend;
    QAction* Command(CommandId id) const { return form.Command(id); }

    bool Execute(QAction* command) const { return form.Execute(command); }
    void ACLUpdate() const { form.ACLUpdate(); }
    int FindPageAction(int tag) const { return form.FindPageAction(tag); }
    void ListViewColumnClick(int column) const { connections.ListViewColumnClick(column); }

    MainShell& Shell() const { return form.Shell(); }
    ConnectionMonitor& Monitor() const { return form.Monitor(); }
    ConnectionSort& Sorting() const { return form.Sorting(); }
    ConnectionExtras& Extras() const { return form.Extras(); }
    ReportModel& ModelOf(const QTableView* view) const { return form.ModelOf(view); }
    const CommandActions& ACL() const { return form.ACL(); }
    std::uint32_t TimerInterval() const { return form.TimerInterval(); }
    void SetTimerInterval(std::uint32_t milliseconds) const { form.SetTimerInterval(milliseconds); }
    QString LogFileName() const { return form.LogFileName(); }
    void SetLogFileName(const QString& fileName) const { form.SetLogFileName(fileName); }
};

inline MainFormTestAccess Parts(TMainForm& form) {
    return {form};
}

}  // namespace konnexa

namespace konnexa::testing {

// The texts of one column of a model, top to bottom.
inline QStringList ColumnTexts(const QAbstractItemModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.data(model.index(row, column)).toString();
    }
    return texts;
}

// The first row whose column shows text; -1 for none.
inline int RowOf(const QAbstractItemModel& model, int column, const QString& text) {
    return static_cast<int>(ColumnTexts(model, column).indexOf(text));
}

inline bool WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Acts on the modal dialogs that come up while it lives, one step for each, in the order they
// come. A dialog for which no step is left, or one still open at the deadline, is ended with
// -1, so that a failing test cannot hang.
class ModalSteps {
public:
    using Step = std::function<void(QWidget& dialog)>;

    explicit ModalSteps(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start();
        deadline_.setSingleShot(true);
        QObject::connect(&deadline_, &QTimer::timeout, [] { EndModal(); });
        deadline_.start(60000);
    }

    // How many steps have run; how many dialogs came without a step.
    int Done() const { return done_; }
    int Unexpected() const { return unexpected_; }

private:
    static void EndModal() {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->done(-1);
        }
    }

    void Poll() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dialog == current_) {
            return;
        }
        current_ = dialog;
        if (steps_.empty()) {
            ++unexpected_;
            EndModal();
            return;
        }
        const Step step = std::move(steps_.front());
        steps_.pop_front();
        ++done_;
        step(*dialog);
    }

    std::deque<Step> steps_;
    QPointer<QWidget> current_;
    QTimer poll_;
    QTimer deadline_;
    int done_ = 0;
    int unexpected_ = 0;
};

// What the standard error display showed.
struct ShownError {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowFlags frame;
};

// A step that reads the standard error display and closes it.
inline ModalSteps::Step ReadErrorBox(ShownError& shown) {
    return [&shown](QWidget& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            shown = {box->windowTitle(), box->text(), box->icon(), box->windowFlags()};
        }
        dialog.close();
    };
}

// An endpoint source that fails on demand with a platform error, like a table read whose
// system call went wrong.
class FailingEndpointSource : public FakeEndpointSource {
public:
    std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() override {
        if (fail) {
            throw PlatformError(13, "Keine Berechtigung");
        }
        return FakeEndpointSource::ReadTcpEndpoints();
    }

    bool fail = false;
};

// A resolver whose answers wake the window's event loop through its notification, as the
// system's resolver does.
class NotifyingResolver : public FakeReverseResolver {
public:
    NotifyingResolver() {
        if (!notification_.Valid()) {
            throw std::runtime_error("no notification");
        }
    }

    bool AnswerAndNotify(std::uint32_t handle, std::string name) {
        if (!Answer(handle, 0, std::move(name))) {
            return false;
        }
        notification_.Raise();
        return true;
    }

    std::vector<LookupAnswer> TakeAnswers() override {
        notification_.Clear();
        return FakeReverseResolver::TakeAnswers();
    }

    const Notification* Notifier() const override { return &notification_; }

private:
    Notification notification_;
};

// A main window on fake seams with its own settings folder; records what it shows and asks.
struct FormHarness {
    FormHarness() {
        if (!folder.isValid()) {
            throw std::runtime_error("no temporary folder");
        }
        auto source = std::make_unique<FailingEndpointSource>();
        auto resolverFake = std::make_unique<NotifyingResolver>();
        endpoints = source.get();
        resolver = resolverFake.get();
        const FakeSeams seams =
            InstallFakeSeams(platform, std::move(source), std::move(resolverFake));
        tables = seams.tables;
        statistics = seams.statistics;
        host = seams.host;
    }

    // A window over other seams, such as the system's; the fakes' pointers stay null.
    explicit FormHarness(Platform seams) : platform(std::move(seams)) {
        if (!folder.isValid()) {
            throw std::runtime_error("no temporary folder");
        }
    }

    QString SettingsPath() const { return folder.filePath(QStringLiteral("konnexa/konnexa.ini")); }

    TMainForm& Create(std::optional<bool> trayAvailable = false) {
        TMainForm::Options options;
        if (!realErrorDisplay) {
            options.showError = [this](QWidget*, const QString& text) {
                errors << text;
                if (errorDisplay) {
                    errorDisplay(text);
                }
            };
        }
        options.showWarning = [this](QWidget*, const QString& text) { warnings << text; };
        options.openUrl = [this](const QUrl& url) {
            opened << (url.isLocalFile() ? url.toLocalFile() : url.toString());
            return true;
        };
        if (chooseSaveFile) {
            options.chooseSaveFile = [this](QWidget*, const SaveFileRequest& request) {
                saveRequests.push_back(request);
                return chooseSaveFile(request);
            };
        }
        options.startProgram = [](const QString&) { return true; };
        options.terminate = [this] { ++terminations; };
        options.trayAvailable = trayAvailable;
        options.notificationBus = notificationBus;
        options.settingsPath = SettingsPath();
        if (keepUsage) {
            options.usageDatabase =
                folder.filePath(QStringLiteral("data/konnexa/verbrauch.sqlite"));
        }
        form = std::make_unique<TMainForm>(platform, std::move(options));
        return *form;
    }

    // Destroys the window, which writes the settings.
    void Destroy() { form.reset(); }

    // The bus address on which the window asks for the notification area when it is not told.
    QString notificationBus;
    // The window keeps the usage in a database in the test's folder.
    bool keepUsage = false;
    // The window shows its errors in the standard error display instead of recording them.
    bool realErrorDisplay = false;
    // Runs while a recorded error is shown, in place of the person reading it.
    std::function<void(const QString&)> errorDisplay;
    // Answers the save dialog in place of the person; the window's own dialog when empty.
    std::function<std::optional<QString>(const SaveFileRequest&)> chooseSaveFile;
    std::vector<SaveFileRequest> saveRequests;

    QTemporaryDir folder;
    Platform platform;
    FailingEndpointSource* endpoints = nullptr;
    NotifyingResolver* resolver = nullptr;
    FakeHostSystem* host = nullptr;
    FakeNetworkTables* tables = nullptr;
    FakeNetworkStatistics* statistics = nullptr;
    QStringList errors;
    QStringList warnings;
    QStringList opened;
    int terminations = 0;
    std::unique_ptr<TMainForm> form;
};

template <typename Test>
int RunTest(int argc, char** argv) {
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// Runs the QtTest classes one after the other in a window program whose settings go to a
// temporary folder: every window gets its settings file from its test, and nothing may reach
// the user's own.
template <typename... Tests>
int RunTests(int argc, char** argv) {
    QApplication application(argc, argv);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    int status = 0;
    ((status |= RunTest<Tests>(argc, argv)), ...);
    return status;
}

}  // namespace konnexa::testing

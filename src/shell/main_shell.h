#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/command_table.h"
#include "shell/connection_view_settings.h"
#include "shell/grouped_lines.h"
#include "shell/log_commands.h"
#include "shell/refresh_cycle.h"
#include "shell/throughput_graph.h"
#include "shell/throughput_sampler.h"
#include "shell/window_bounds.h"
#include "shell/window_port.h"

namespace konnexa {

struct Platform;
class Collator;
class ConnectionMonitor;
class ConnectionSort;
class ConnectionView;
class ReportList;
class UsagePage;
class WindowUsage;
enum class UsageColumn : int;

// The lists of the window: the connection list, the four table pages' lists and the five
// lists of the statistics page.
enum class ShellList : int {
    Connections,
    Arp,
    Addresses,
    Adapters,
    Routes,
    Interfaces,
    IpStatistics,
    TcpStatistics,
    UdpStatistics,
    IcmpStatistics,
};
inline constexpr int kShellListCount = 10;

// What only the front end knows of the places of the program's files; paths in UTF-8.
struct ShellPaths {
    // The settings file; empty when no user folder is known, and then nothing is stored.
    std::string settingsFile;
    // The user's documents folder, where the log is proposed when no name is known yet.
    std::string documentsFolder;
    // The program's own folder, opened from the help menu.
    std::string programFolder;
    // The programs that show the system's firewall settings, the preferred first; the help
    // menu starts the first that starts.
    std::vector<std::string> firewallPrograms;
    // Where the program's documentation (its user guide) may be, the most fitting first.
    std::vector<std::string> documentationFiles;
    // The usage database, shared with a recording konnexa-log of the user; empty counts the
    // usage without keeping it.
    std::string usageDatabase;
};

// What the front end knows at creation: the window's designed bounds, the usable areas of the
// screens for its inside (the primary screen first), and the connection list's designed column
// widths.
struct StartFacts {
    WindowRect designedBounds;
    std::vector<WindowRect> screenAreas;
    std::vector<int> columnWidths;
    // Whether the desktop lets the program place its window; a Wayland compositor places it
    // itself. Without it the front end takes only the size of the bounds, and the end writes
    // back the place the settings kept, as the window's own is not known.
    bool placesWindows = true;
};

// What the front end applies after creation.
struct StartPlacement {
    // False when the socket layer could not start: the warning is shown, the window is not
    // and the program ends.
    bool showMainForm = true;
    std::string warning;
    bool maximized = false;
    // The bounds to take; nothing keeps the designed ones.
    std::optional<WindowRect> bounds;
    // The connection list's widths to set, for every column but the last (which takes the
    // remaining width); empty leaves them.
    std::vector<int> columnWidths;
    std::string caption;
};

// What the front end knows when the window goes: its bounds, its state (0 normal, 1
// minimised, 2 maximised) and the connection list's column widths.
struct EndFacts {
    WindowRect bounds;
    int windowState = 0;
    std::vector<int> columnWidths;
};

// The window's logic as one object that every front end drives: the lists, the refresh cycle,
// the command table with its update pass and handlers, the options' values, the settings, the
// log commands and the tray and close rules. The front end hands it every user event and
// reflects what it decides; the shell reaches the window only through the port and the lists'
// observers.
//
// A front end's part, in order: it makes its window with views over List() and one control per
// command of Commands() (caption, hint, shortcut text, image, check), runs FormCreate with what it
// knows and applies the placement, the tray option and the hint option. While it runs it hands on
// every event below, executes a command by its id (Execute) whenever a menu entry, button or
// shortcut chooses it, runs ACLUpdate whenever it is about to wait for input and before a menu
// opens, and shows a command again on CommandChanged. At its end it runs FormDestroy.
class MainShell {
public:
    // Platform, collator and port must outlive the shell.
    MainShell(WindowPort& port, Platform& platform, const Collator& collator, ShellPaths paths);
    ~MainShell();

    MainShell(const MainShell&) = delete;
    MainShell& operator=(const MainShell&) = delete;

    // --- What the front end reads ---
    CommandTable& Commands() { return commands_; }
    const CommandTable& Commands() const { return commands_; }
    RefreshCycle& Cycle() { return cycle_; }
    const RefreshCycle& Cycle() const { return cycle_; }
    ConnectionMonitor& Monitor() { return *monitor_; }
    ConnectionSort& Sorting() { return *sort_; }
    // A list of the window; its columns carry their captions, designed widths and alignment.
    ReportList& List(ShellList list);

    const std::string& LogFileName() const { return log_->LogFileName(); }
    // Sets the log file name as a choice in the save dialog does, with actSave's hint.
    void SetLogFileName(std::string fileName) { log_->SetLogFileName(std::move(fileName)); }
    std::uint32_t TimerInterval() const { return cycle_.TimerInterval(); }
    void SetTimerInterval(std::uint32_t milliseconds) { cycle_.SetTimerInterval(milliseconds); }
    bool StatusBarShown() const { return statusBarShown_; }
    // "Hinweise in der Statusbar" and "In Infobereich minimieren" of the view menu.
    bool AutoHint() const { return commands_.Checked(CommandId::AutoHint); }
    bool TrayOption() const { return commands_.Checked(CommandId::TrayIcon); }
    // The documentation: the first of the places that holds the file, else the most fitting
    // one, so that the about box can say where it belongs; empty when no place is known.
    std::string DocumentationFile() const;
    // What the connection page shows beyond the list: filter, marks, colours, sort marks,
    // traffic columns and texts; read with the settings and written with them. The front end
    // draws it after FormCreate and tells it the extra columns' widths the person chose.
    ConnectionView& ConnectionPage() { return *connectionPage_; }
    const ConnectionView& ConnectionPage() const { return *connectionPage_; }

    // --- Creation and destruction ---
    // Starts the socket layer, reads the settings and applies what is the shell's; returns
    // what the front end applies.
    StartPlacement FormCreate(const StartFacts& facts);
    // Writes the settings and stops the socket layer, once.
    void FormDestroy(const EndFacts& facts);
    // The desktop session ends: the program ends as "Konnexa beenden" ends it, and the
    // settings are written now, as the process may not outlive the session long enough to
    // write them on the way out.
    void SessionEnding(const EndFacts& facts);
    bool Destroyed() const { return destroyed_; }

    // --- User events ---
    // Executes a command the way every menu, button and shortcut does; false when it did not
    // run. A failure goes on to the caller.
    bool Execute(CommandId id);
    void ACLUpdate();
    // The person chose a page (not one the shell showed itself).
    void PageChanged(int page);
    // The window was shown; true once, for the first showing, when the front end is to run
    // FormActivate after drawing it.
    bool WindowShown();
    // The main window became active: refreshes the page when the activation rule says so.
    void Activated();
    // The activation's refresh.
    void FormActivate();
    void TimerFired();
    void HeaderClicked(int column);
    // The connection list's selection changed; row is the selected row in list order.
    void SelectionChanged(std::optional<std::size_t> row);
    void TrackBarMoved(int position);
    // The log file name field was left with this text.
    void LogFileNameEdited(std::string_view text) { log_->LogFileNameEdited(text); }
    // Button1Click: the "..." button beside the log file name.
    void Button1Click() { log_->Button1Click(); }
    // The window is to close; false keeps it open (it goes to the notification area).
    bool CloseRequested();
    void Minimized();
    void Restored();
    // The tray icon was clicked or its open command chosen.
    void TrayClicked();
    // The desktop's notification area came or went (TrayAvailable answers anew); also run once
    // after FormCreate. The tray option's hint says when there is none, and a window hidden in
    // one that went comes back.
    void NotificationAreaChanged();
    // Answers of the name lookups are waiting.
    void HostNamesArrived();
    // A hint of a control under the mouse; shown in status panel 3 when hints are on.
    void HintShown(std::string_view hint);
    // The keyboard focus went into the connection page's filter field, or left it.
    void FilterFieldEntered();
    void FilterFieldLeft();
    // The connection page's filter field has this text now.
    void FilterEdited(std::string_view text);
    // The fade timer's tick.
    void FadeTimerFired();
    // An action on a line of the grouped connection page (its index in the connection view's
    // lines): opens or closes a group, or moves the selection. The window draws the lines anew
    // when they changed and selects the line named.
    LineActionResult ConnectionLineAction(std::size_t line, LineAction action);
    // A group's line of the grouped page was selected (in place of SelectionChanged): no row
    // is, so the close command is disabled, and the status bar shows the group's line.
    void GroupLineSelected(std::size_t line);
    // A key pressed in a text field: true when the window's command table has it as a
    // shortcut, so that the field leaves it to the window.
    bool IsWindowShortcut(const KeyChord& chord) const;

    // --- The throughput graph of the statistics page and the tray icon's rates ---
    // The sample timer's tick (see ThroughputSampler); also counts the usage between two
    // refreshes of the connection list.
    void SampleTimerFired();
    ThroughputGraphLayout GraphLayout(int width, int height) const {
        return sampler_.GraphLayout(width, height);
    }
    std::vector<std::string> GraphChoices() const { return sampler_.GraphChoices(); }
    int GraphChoice() const { return sampler_.GraphChoice(); }
    void GraphChoiceMade(int choice) { sampler_.GraphChoiceMade(choice); }
    // Milliseconds of a steady clock; tests set their own.
    std::function<std::int64_t()> sampleClock;

    // --- The usage per program and the page "Verbrauch" ---
    // The usage is counted from FormCreate to FormDestroy, at each refresh of the connection
    // list and at the sample timer's ticks between them, whatever page is shown.
    const WindowUsage* Usage() const { return usage_.get(); }
    // The page's model: its table, sort and charts; refreshed while the page is shown.
    UsagePage& UsagePageModel() { return *usagePage_; }
    const UsagePage& UsagePageModel() const { return *usagePage_; }
    // The person clicked a column's header of the page's table, or chose a program for the
    // charts (nothing for all of them).
    void UsageHeaderClicked(UsageColumn column);
    void UsageProgramChosen(std::optional<std::string> program);
    // The time of the usage's hours and days; tests set their own.
    std::function<std::chrono::system_clock::time_point()> wallClock;

private:
    // The commands' handlers, run by the command table; the front ends execute the commands by
    // their ids.
    // The page commands (actConnections to actInterface): show their page and refresh it.
    void ActionExecute(CommandId sender);
    // actRefresh: refreshes the page showing.
    void actRefreshExecute();
    std::optional<CommandId> FindPageAction(int tag) const;
    // PageControl1Change: the person chose a page.
    void PageControl1Change();
    // actAutoRefresh: refreshes the page by the timer, or stops it.
    void actAutoRefreshExecute();
    // actStatusBar: shows or hides the status bar.
    void actStatusBarExecute();
    // actExit: ends the program, or hides the window in the notification area.
    void actExitExecute();
    // actOpen: brings the window back from the notification area.
    void actOpenExecute();
    // actTerminate: ends the program from the tray icon's menu.
    void actTerminateExecute();
    // The help menu's firewall settings, program folder and settings file. Failures are
    // swallowed: the person sees that nothing opened.
    void miFirewallClick();
    void miProgrammOrdnerClick();
    void miIniFileClick();
    // miAutoHint: hints in the status bar on or off.
    void miAutoHintClick();
    // miTrayIcon: minimising goes into the notification area, or not.
    void miTrayIconClick();
    // The about box; its documentation button opens the documentation.
    void actAboutExecute();
    // Tastaturbelegung1Click: the shortcut list of the help menu.
    void Tastaturbelegung1Click();
    // The connection page's options.
    void actHighlightChangesExecute();
    void actTrafficColumnsExecute();
    void actFilterExecute();
    void actShowIPv6Execute();
    void actGroupByProcessExecute();
    // actCloseConnection: closes the selected connection after asking.
    void actCloseConnectionExecute();
    // actAllEndpoints, actShowUDP, actByName: what the connection list shows, and how.
    void actAllEndpointsExecute();
    void actShowUDPExecute();
    void actByNameExecute();
    // Enables actCloseConnection exactly while the selected row's status is "HERGESTELLT" and
    // the platform can close a connection of the row's address family; when it cannot, the
    // command's hint says so.
    void ListViewSelectItem(std::optional<std::size_t> row);

    void CreateCommands();
    void LoadSettings(const StartFacts& facts, StartPlacement& placement);
    void SaveSettings(const EndFacts& facts);
    void RefreshPage(int tag);
    void RefreshConnectionPage();
    // Shows or hides the statistics page's IPv6 columns as "IPv6 anzeigen" says.
    void ShowIpv6Counters();
    void PrepareOptionsPage();
    // Sets the traffic command's hint to what the endpoint source says of its figures.
    void ShowTrafficAvailability();
    // Starts the marks' fade where some mark is to be seen, and draws the rows anew.
    void FollowChangeMarks();
    // Tells the window to draw the rows whose marks changed since it last drew them.
    void DrawBackgrounds();

    WindowPort& port_;
    Platform& platform_;
    const Collator& collator_;
    ShellPaths paths_;
    RefreshCycle cycle_;
    CommandTable commands_;
    std::unique_ptr<ConnectionMonitor> monitor_;
    std::unique_ptr<ConnectionSort> sort_;
    std::unique_ptr<ConnectionView> connectionPage_;
    // The log's save commands and its file name.
    std::unique_ptr<LogCommands> log_;
    // While the filter field has the focus, keystrokes are to be answered at once.
    bool filterFieldFocused_ = false;
    std::vector<std::unique_ptr<ReportList>> tableLists_;

    std::string caption_;
    bool statusBarShown_ = true;
    // The options page's track bar as last shown (seconds).
    int trackBarPosition_ = 1;

    // The throughput graph's and the tray icon's readings.
    ThroughputSampler sampler_;
    // The close command's own hint, and whether the selected row is a connection that the
    // platform cannot close for its address family.
    std::string closeHint_;
    bool closeFamilyRefused_ = false;
    bool destroyed_ = false;
    // Where the desktop places the window: the place to write at the end (left, top).
    std::optional<std::pair<int, int>> keptPlace_;

    // Starts the usage counting with the settings read.
    void StartUsage();
    // Shows a message of the usage counting on the window's error display.
    void TellUsage(const std::optional<std::string>& message);
    void RefreshUsagePage();
    std::chrono::system_clock::time_point WallTime() const;
    // Whether the endpoint source is to read the traffic figures: for the columns, and always
    // while the usage is counted.
    bool TrafficWanted() const;
    std::unique_ptr<WindowUsage> usage_;
    std::unique_ptr<UsagePage> usagePage_;
    int usageKeepDays_ = 0;
};

}  // namespace konnexa

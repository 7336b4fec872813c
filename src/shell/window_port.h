#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "shell/command_ids.h"
#include "shell/message_kinds.h"
#include "shell/shortcut_list.h"

namespace konnexa {

// The pages of the window in the order of their tabs; the tag of a page's refresh command is
// its number. The options page refreshes nothing.
enum WindowPage : int {
    PageConnections = 0,
    PageArp = 1,
    PageAddresses = 2,
    PageAdapters = 3,
    PageRoutes = 4,
    PageStatistics = 5,
    PageOptions = 6,
    // After the others, so that the page numbers the settings keep go on meaning what they did.
    PageUsage = 7,
};
inline constexpr int kWindowPageCount = 8;

// The four panels of the status bar, from left to right: the refresh count, the automatic
// refresh, the page being refreshed or a hint, the last one unused.
inline constexpr int kStatusPanelCount = 4;

// What the save dialog is asked for: its title, its one filter, the extension added to a name
// without one, the folder it opens in and the proposed name. Texts and paths in UTF-8.
struct SaveFileQuestion {
    std::string title;
    std::string filter;
    std::string defaultSuffix;
    std::string folder;
    std::string fileName;
};

// What the about box shows: the window's caption (in its title bar and in bold), the greeting
// that names where the documentation is, and the caption of the button that opens it.
struct AboutBoxTexts {
    std::string caption;
    std::string greeting;
    std::string documentationButton;
};

// The shell's only view of a window: what only a window can do. Each front end implements it
// over its toolkit; the shell decides when and why. Texts and paths cross it as UTF-8.
class WindowPort {
public:
    virtual ~WindowPort() = default;

    // The page the window shows now.
    virtual int VisiblePage() const = 0;
    // Shows a page without handing the change back to the shell as a user's choice.
    virtual void ShowPage(int page) = 0;
    virtual void SetStatusPanel(int panel, std::string_view text) = 0;
    // What a status panel shows now, also its designed text before the shell set one.
    virtual std::string StatusPanel(int panel) const = 0;
    // Lets the events that are waiting through once, so that the window shows what the shell
    // set before a long step; user commands that arrive meanwhile reach the shell as usual.
    virtual void ProcessPendingEvents() = 0;

    // The refresh timer; the interval is in milliseconds and takes effect at once.
    virtual void SetTimerInterval(std::uint32_t milliseconds) = 0;
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;

    // The standard error display (critical icon, application title, message); returns when the
    // person has closed it.
    virtual void ShowError(std::string_view message) = 0;
    // A message dialog of the program; returns the MessageResult of the button that ended it.
    virtual int AskMessage(std::string_view text, MessageKind kind, MessageButtons buttons) = 0;
    // A file name to save under, confirmed before an existing file is replaced; nothing when
    // the person cancels.
    virtual std::optional<std::string> AskSaveFileName(const SaveFileQuestion& question) = 0;
    // The about box; true when the person chose its documentation button.
    virtual bool ShowAboutBox(const AboutBoxTexts& texts) = 0;
    // The shortcut list with these rows, the first one selected; returns when it is closed.
    virtual void ShowShortcutList(const std::vector<ShortcutRow>& rows) = 0;

    // The window into the notification area and back.
    virtual void HideWindow() = 0;
    virtual void RestoreWindow() = 0;
    virtual void RaiseWindow() = 0;
    virtual void ShowTrayIcon(bool shown) = 0;

    // Opens a folder, a file or a web address with the desktop's handler; false on failure.
    virtual bool OpenAddress(std::string_view address) = 0;
    // Starts a program found on the search path, with no arguments; false on failure.
    virtual bool StartProgram(std::string_view program) = 0;
    // Ends the program's event loop at once.
    virtual void EndProgram() = 0;

    // A command's state or hint changed: menus, buttons and check boxes show the shell's
    // command table again for it.
    virtual void CommandChanged(CommandId id) = 0;
    virtual void ShowStatusBar(bool shown) = 0;
    // Minimises the window; the front end hands the change back as Minimized.
    virtual void MinimizeWindow() = 0;
    // Whether the desktop has a notification area now; it may come and go while the program
    // runs.
    virtual bool TrayAvailable() const = 0;
    // The selected row of the connection list as the list orders it, if any; nothing while a
    // group's line of the grouped page is selected.
    virtual std::optional<std::size_t> SelectedConnectionRow() = 0;
    // The connection list's sort marks (header images, shaded column) changed.
    virtual void SortMarksChanged() = 0;
    // The options page's track bar (seconds) and the text beside it, set without handing the
    // change back.
    virtual void ShowTrackBar(int position, std::string_view text) = 0;
    // The options page's log file name field.
    virtual void ShowLogFileNameText(std::string_view text) = 0;
    // A refresh of the connection list has ended, its sort and marks included: the window
    // shows the connection view's change line, row count and traffic cells anew.
    virtual void ConnectionListRefreshed() = 0;
    // The keyboard focus goes to the connection page's filter field, its text selected.
    virtual void FocusConnectionFilter() = 0;

    // The sampling timer of the throughput graph, apart from the refresh timer: it fires
    // SampleTimerFired every period until stopped; a new start sets a new period.
    virtual void StartSampleTimer(std::uint32_t milliseconds) = 0;
    virtual void StopSampleTimer() = 0;
    // The throughput graph has new samples or another adapter: a window showing it draws it
    // again from GraphLayout.
    virtual void ThroughputChanged() = 0;
    // The page "Verbrauch" has new figures: a window showing it draws it again from the
    // shell's UsagePageModel().
    virtual void UsagePageChanged() {}
    // The tray icon's tooltip.
    virtual void SetTrayToolTip(std::string_view text) = 0;
    // The connection view's filter text changed: the field shows it and the list only the rows
    // the view lets through.
    virtual void ConnectionFilterChanged() = 0;
    // The connection page was grouped by process or shown flat again: the window shows the
    // connection view's lines (ConnectionView::Lines, built anew) or the list's rows, keeping
    // the selection where its row or group is still shown.
    virtual void ConnectionGroupingChanged() = 0;
    // The connection view's extra columns were shown or hidden.
    virtual void ConnectionColumnsChanged() = 0;
    // The connection list's backgrounds changed: marks faded or highlighting was switched. The
    // rows whose marks changed since the last call tell it (ConnectionView's
    // MarkChangedSinceDrawn).
    virtual void ConnectionBackgroundsChanged() = 0;
    // The fade of the change marks: a tick every interval (milliseconds), handed to the shell
    // as FadeTimerFired, until it is stopped.
    virtual void StartFadeTimer(std::uint32_t milliseconds) = 0;
    virtual void StopFadeTimer() = 0;
};

}  // namespace konnexa

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/message_kinds.h"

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
};
inline constexpr int kWindowPageCount = 7;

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
};

}  // namespace konnexa

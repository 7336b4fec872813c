#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/message_kinds.h"
#include "shell/shortcut_list.h"
#include "shell/window_port.h"

// The native dialogs of the Windows window. Each one is modal to its owner (the owner is
// disabled while it runs), centred over it, and returns when it is closed. A null owner stands
// for the active window of the thread where the dialog needs one (message dialog, error
// display, save dialog), and for none elsewhere: the dialog is then centred on the screen.
// Texts and paths are UTF-8.
namespace konnexa::win32 {

// The program's message dialog: returns the MessageResult of the button that ended it,
// ResultOk when the countdown of seconds ran out, ResultCancel for the close box. Without
// buttons it is a waiting notice that counts down at least 10 seconds and cannot be closed by
// the person. Plays the sound of the kind. Ctrl+C copies the dialog as text.
int ExecuteMessageDialog(HWND owner, std::string_view text, MessageKind kind,
                         MessageButtons buttons, int seconds);
// A warning with an OK button, optionally closing itself after seconds.
int ShowWarning(HWND owner, std::string_view text, int seconds = 0);
// A message or question without countdown.
int MessageDialog(HWND owner, std::string_view text, MessageKind kind, MessageButtons buttons);

// The standard error display: critical icon, the application title and the message, which
// gets a final "." unless it ends in a character up to "." already.
void ShowErrorDisplay(HWND owner, std::string_view message);
std::string ErrorDisplayText(std::string_view message);

// The save dialog: a file name to save under, confirmed before an existing file is replaced;
// nothing when the person cancels.
std::optional<std::string> AskSaveFileName(HWND owner, const SaveFileQuestion& question);
// The filter of a question in the dialog's form: pairs of description and patterns, each
// ended by a zero character, the list ended by one more. The question's filter is either
// "Description (*.ext)" or pairs separated by "|" ("Description (*.ext)|*.ext|").
std::wstring SaveDialogFilter(std::string_view filter);

// The shortcut list with the shell's rows; the selected row's long hint shows in the header,
// the first row is selected at the start. Escape or the close box closes it.
void ShowShortcutRows(HWND owner, std::span<const ShortcutRow> rows);

// Result codes of the about box.
inline constexpr int kAboutOk = 1;
inline constexpr int kAboutClosed = 2;
inline constexpr int kAboutDocumentation = 4;

// The about box: the program's picture, the window's caption in the title bar and in bold, the
// greeting and the documentation button of the shell's texts. Returns kAboutOk for "ok" or
// Escape, kAboutDocumentation for the documentation button, kAboutClosed for the close box.
int ShowAboutBox(HWND owner, const AboutBoxTexts& texts);

}  // namespace konnexa::win32

/*
 * Builds the options page inside one panel window of its own class and turns its controls'
 * messages into calls on the shell. The panel forwards its controls' notifications to its parent,
 * the main window, which hands them back through OnCommand and OnScroll and maps check boxes to
 * commands with CommandOfBox. State flows the other way through ReflectCommand, ShowTrackBar and
 * ShowLogFileNameText, each of which does nothing for a control that was not created. Calls into
 * the shell go through host_.Guarded, and the log file's edit is subclassed so that its text
 * reaches the shell when the focus leaves it for another control of the window.
 */
#include "win32/options_page.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/windows/wide_text.h"
#include "shell/main_shell.h"
#include "shell/page_layout.h"
#include "shell/window_layout.h"
#include "texts/options_page.h"
#include "win32/control_ids.h"
#include "win32/dialogs/dialog_support.h"

namespace konnexa {

namespace {

constexpr wchar_t kPanelClass[] = L"KonnexaPanel";

// The options panel hands its controls' messages on to the window, which handles them all.
LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    // A track bar reports its moves as WM_HSCROLL to its parent, which is the panel, so without
    // this forwarding the window would never see them.
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_HSCROLL:
            return SendMessageW(GetParent(panel), message, wParam, lParam);
        default:
            return DefWindowProcW(panel, message, wParam, lParam);
    }
}

void RegisterPanelClass() {
    WNDCLASSEXW panelClass{};
    panelClass.cbSize = sizeof(panelClass);
    // The class is registered once per module; a later page finds it here and returns, since
    // registering an existing class name fails.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kPanelClass, &panelClass) != FALSE) {
        return;
    }
    panelClass.cbSize = sizeof(panelClass);
    panelClass.lpfnWndProc = PanelProc;
    panelClass.hInstance = GetModuleHandleW(nullptr);
    panelClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Adding one to a system colour index is the form a window class accepts as a background
    // brush.
    panelClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    panelClass.lpszClassName = kPanelClass;
    RegisterClassExW(&panelClass);
}

}  // namespace

OptionsPage::OptionsPage(const PageHost& host) : host_(host) {
    Create();
}

void OptionsPage::Create() {
    RegisterPanelClass();
    // WS_EX_CONTROLPARENT lets dialog navigation descend into the panel's controls; the panel is
    // created without WS_VISIBLE.
    panel1_ = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_BORDER, 0, 0,
                              host_.Scale(kOptionsPanelWidth), host_.Scale(kOptionsPanelHeight),
                              host_.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdPanel)),
                              GetModuleHandleW(nullptr), nullptr);
    // When the panel fails, every other control handle stays null, and Layout, TakeDialogMessage
    // and the Show methods check for that.
    if (panel1_ == nullptr) {
        return;
    }
    HFONT font = host_.font;
    const CommandTable& commands = host_.shell.Commands();
    CreateLabel(panel1_, font, texts::kIntervalLabel, host_.Scale(kIntervalLabelPlace.left),
                host_.Scale(kIntervalLabelPlace.top));
    trackBar_ = CreateControl(panel1_, TRACKBAR_CLASSW, "",
                              WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM,
                              IdTrackBar, host_.Place(kTrackBarPlace), font);
    // The range is in whole seconds with one tick per second, and the thumb starts at the shortest
    // interval until ShowTrackBar moves it.
    SendMessageW(trackBar_, TBM_SETRANGE, FALSE,
                 MAKELPARAM(kShortestIntervalSeconds, kLongestIntervalSeconds));
    SendMessageW(trackBar_, TBM_SETTICFREQ, 1, 0);
    SendMessageW(trackBar_, TBM_SETPOS, TRUE, kShortestIntervalSeconds);
    // A static control takes no size of its own: room for the longest seconds text.
    secondsLabel_ = CreateControl(
        panel1_, WC_STATICW, texts::kDesignedSecondsText, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, -1,
        host_.Place({kSecondsLabelPlace.left, kSecondsLabelPlace.top, 120, 16}), font);

    // For example, a box placed at left 10 and right 80 whose caption measures 90 wide at a scale
    // giving 24 ends at least at 10 + 90 + 24 = 124.
    const auto box = [&](CommandId command, int id, RECT place) {
        const SIZE needed = TextSize(panel1_, font, commands.Info(command).caption);
        // Never narrower than the caption needs in the desktop's font.
        place.right = std::max<LONG>(place.right, place.left + needed.cx + host_.Scale(24));
        return CreateControl(panel1_, WC_BUTTONW, commands.Info(command).caption,
                             WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX, id, place, font);
    };
    autoRefreshBox_ =
        box(CommandId::AutoRefresh, IdAutoRefreshBox, host_.Place(kAutoRefreshBoxPlace));
    autosaveBox_ = box(CommandId::Autosave, IdAutosaveBox, host_.Place(kAutosaveBoxPlace));

    // Label3: the caption before the log file's name, whose field starts where it ends.
    HWND label3 =
        CreateLabel(panel1_, font, texts::kLogFileLabel, host_.Scale(kLogFileLabelPlace.left),
                    host_.Scale(kLogFileLabelPlace.top));
    // The label sizes itself to its text, so its right edge, mapped from screen into panel
    // coordinates, decides where the edit begins.
    RECT labelBounds{};
    GetWindowRect(label3, &labelBounds);
    MapWindowPoints(nullptr, panel1_, reinterpret_cast<POINT*>(&labelBounds), 2);
    const WindowRect edit = LogFileEditPlace(labelBounds.right, host_.dpi);
    logFileEdit_ = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_EDITW, WideFromUtf8(texts::kDesignedLogFileText).c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, edit.left, edit.top, edit.width,
        edit.height, panel1_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdLogFileEdit)),
        GetModuleHandleW(nullptr), nullptr);
    SendMessageW(logFileEdit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Subclasses the edit with this page as owner, so LogFileEditProc sees each of its messages
    // before the edit's own procedure.
    logFileEditHook_.emplace(logFileEdit_, &OptionsPage::LogFileEditProc, this);
    logFileButton_ = CreateControl(panel1_, WC_BUTTONW, texts::kChooseLogFileButton,
                                   WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, IdLogFileButton,
                                   host_.Place(kLogFileButtonPlace), font);
    appendBox_ = box(CommandId::Append, IdAppendBox, host_.Place(kAppendBoxPlace));

    // Keyboard order: track bar, automatic refresh, file name, "...", append, autosave.
    HWND previous = trackBar_;
    // Inserting each control after the previous one in the z order sets the order that Tab follows
    // through IsDialogMessageW.
    for (HWND next : {autoRefreshBox_, logFileEdit_, logFileButton_, appendBox_, autosaveBox_}) {
        SetWindowPos(next, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = next;
    }
}

void OptionsPage::Layout(const RECT& page) {
    if (panel1_ == nullptr) {
        return;
    }
    // CentredPanel returns an offset within the page, which is then added to the page's own left
    // and top.
    const WindowRect place =
        CentredPanel(page.right - page.left, page.bottom - page.top,
                     host_.Scale(kOptionsPanelWidth), host_.Scale(kOptionsPanelHeight));
    MoveWindow(panel1_, page.left + place.left, page.top + place.top, place.width, place.height,
               TRUE);
}

bool OptionsPage::TakeDialogMessage(MSG& message) {
    // Only messages of the panel's own children go to IsDialogMessageW, so other controls' keys
    // are left to normal dispatch.
    return panel1_ != nullptr && IsChild(panel1_, message.hwnd) != FALSE &&
           IsDialogMessageW(panel1_, &message) != FALSE;
}

std::optional<CommandId> OptionsPage::CommandOfBox(int id) {
    switch (id) {
        case IdAutoRefreshBox:
            return CommandId::AutoRefresh;
        case IdAutosaveBox:
            return CommandId::Autosave;
        case IdAppendBox:
            return CommandId::Append;
        default:
            return std::nullopt;
    }
}

bool OptionsPage::OnCommand(int id, int code) {
    if (id != IdLogFileButton) {
        return false;
    }
    // Other notifications of the button are still reported as handled, so the window does nothing
    // further with them.
    if (code == BN_CLICKED) {
        // Button1Click: the "..." button that asks for the log file's name.
        host_.Guarded([this] { host_.shell.Button1Click(); });
    }
    return true;
}

bool OptionsPage::OnScroll(HWND control) {
    // A WM_HSCROLL without a control never matches, even when no track bar was created.
    if (control != trackBar_ || control == nullptr) {
        return false;
    }
    // The position is read back from the track bar, so whatever scroll code arrived, the shell
    // gets the thumb's current place.
    const auto position = static_cast<int>(SendMessageW(trackBar_, TBM_GETPOS, 0, 0));
    host_.Guarded([this, position] { host_.shell.TrackBarMoved(position); });
    return true;
}

void OptionsPage::ReflectCommand(CommandId command) {
    HWND box = command == CommandId::AutoRefresh ? autoRefreshBox_
               : command == CommandId::Autosave  ? autosaveBox_
               : command == CommandId::Append    ? appendBox_
                                                 : nullptr;
    if (box != nullptr) {
        const CommandState& state = host_.shell.Commands().State(command);
        // A BS_CHECKBOX button does not toggle itself when clicked, so its check changes only
        // here, from the command table's state.
        SendMessageW(box, BM_SETCHECK, state.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        EnableWindow(box, state.enabled ? TRUE : FALSE);
    }
}

void OptionsPage::ShowTrackBar(int position, std::string_view text) {
    if (trackBar_ != nullptr) {
        SendMessageW(trackBar_, TBM_SETPOS, TRUE, position);
    }
    if (secondsLabel_ != nullptr) {
        SetWindowTextW(secondsLabel_, WideFromUtf8(text).c_str());
    }
}

void OptionsPage::ShowLogFileNameText(std::string_view text) {
    if (logFileEdit_ != nullptr) {
        SetWindowTextW(logFileEdit_, WideFromUtf8(text).c_str());
    }
}

LRESULT OptionsPage::LogFileEditProc(const WindowProcHook& hook, HWND edit, UINT message,
                                     WPARAM wParam, LPARAM lParam) {
    // WM_KILLFOCUS carries the window that receives the focus in wParam, which may be null.
    if (message == WM_KILLFOCUS) {
        auto* self = static_cast<OptionsPage*>(hook.Owner());
        const HWND window = self->host_.window;
        const auto next = reinterpret_cast<HWND>(wParam);
        // The field is left for another control of the window; a menu, a dialog or another
        // program taking the focus for a while does not leave it.
        if (next != nullptr && (next == window || IsChild(window, next) != FALSE)) {
            const std::string text = win32::WindowText(edit);
            self->host_.Guarded([self, &text] { self->host_.shell.LogFileNameEdited(text); });
        }
    }
    // Every message, WM_KILLFOCUS included, still reaches the edit's previous procedure so its own
    // handling runs.
    return hook.Next(edit, message, wParam, lParam);
}

}  // namespace konnexa

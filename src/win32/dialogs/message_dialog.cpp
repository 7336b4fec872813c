/*
 * Builds and runs the program's own message box as a modal dialog laid out at run time. The
 * dialog's font measures an average character and the button captions, the shell's layout turns
 * those into geometry, and the icon, message, band and buttons are created from it. Buttons take
 * ids from kFirstButtonId plus their enum value, so a command maps straight back to the button and
 * its result. A one-second timer counts the seconds down in the band, and when it runs out the
 * dialog ends with ResultOk. Keys are screened first, so Ctrl+C copies the dialog's text before
 * the dialog manager sees the key.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "platform/windows/wide_text.h"
#include "shell/message_layout.h"
#include "shell/message_text.h"
#include "texts/dialogs.h"
#include "texts/window.h"
#include "win32/dialogs/dialog_support.h"
#include "win32/dialogs/dialogs.h"

namespace konnexa::win32 {

namespace {

constexpr int kFirstButtonId = 1000;
constexpr int kMessageId = 900;
constexpr int kBandId = 901;
constexpr int kIconId = 902;
constexpr UINT_PTR kCountdownTimer = 1;
using texts::kWaitCaption;
// How the message is measured: as a left-aligned static control without accelerator marks
// draws it.
constexpr UINT kWrapFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

// Warning and Notice both fall through to the exclamation icon.
const wchar_t* KindIcon(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return IDI_HAND;
        case MessageKind::Information:
            return IDI_ASTERISK;
        case MessageKind::Confirmation:
            return IDI_QUESTION;
        case MessageKind::Warning:
        case MessageKind::Notice:
            break;
    }
    return IDI_EXCLAMATION;
}

// A Notice plays the plain MB_OK beep.
UINT KindSound(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning:
            return MB_ICONEXCLAMATION;
        case MessageKind::Error:
            return MB_ICONHAND;
        case MessageKind::Information:
            return MB_ICONASTERISK;
        case MessageKind::Confirmation:
            return MB_ICONQUESTION;
        case MessageKind::Notice:
            break;
    }
    return MB_OK;
}

RECT Rect(const LayoutRect& place) {
    return {place.left, place.top, place.left + place.width, place.top + place.height};
}

// The size text takes in the device context's font, wrapped in width (0: unwrapped).
SIZE Measure(HDC context, const std::wstring& text, int width, UINT format) {
    // DT_CALCRECT makes DrawTextW only measure. It grows the zero-height rectangle to the wrapped
    // text's height and, with width 0, to the unwrapped line's width.
    RECT area{0, 0, width, 0};
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &area, format | DT_CALCRECT);
    return {area.right - area.left, area.bottom - area.top};
}

// Holds the texts and settings between the constructor and Build, since the controls only exist
// once Run creates the window.
class MessageForm final : public ModalDialog {
public:
    MessageForm(std::string_view text, MessageKind kind, MessageButtons buttons)
        : text_(text), kind_(kind), buttons_(buttons) {}

    // The timer is only started in Build when seconds is positive. ShowCountdown decides whether
    // the band shows the seconds left.
    void StartCountdown(int seconds, bool showCountdown) {
        Remaining = seconds;
        ShowCountdown = showCountdown;
        countdown_ = seconds > 0;
    }

protected:
    void Build(HWND dialog) override;
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    bool PreviewMessage(const MSG& message) override;
    // A waiting notice cannot be closed by the person.
    int CloseResult() const override { return buttons_.Empty() ? -1 : ResultCancel; }
    int QuitResult() const override { return ResultCancel; }

private:
    void CountdownTick();
    bool DialogKeyDown(const MSG& message);
    std::string DialogText() const;
    void PressButton(MessageButton button);

    std::string text_;
    MessageKind kind_;
    MessageButtons buttons_;
    std::string caption_;
    DialogFont font_;
    HBRUSH white_ = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    HWND BPanel = nullptr;
    bool countdown_ = false;
    int Remaining = 0;
    bool ShowCountdown = false;
};

void MessageForm::Build(HWND dialog) {
    caption_ = DialogCaption(kApplicationTitle, kind_);
    font_.Load(Dpi());
    SetWindowTextW(dialog, WideFromUtf8(caption_).c_str());

    // Everything is measured in the font the dialog shows.
    HDC context = GetDC(dialog);
    // The previous font is kept so it can be put back before the context is released.
    HGDIOBJ previous = SelectObject(context, font_.Handle());
    const std::wstring letters = WideFromUtf8(kAverageCharLetters);
    SIZE letterRow{};
    // The extent of kAverageCharLetters gives the average character size the layout units are
    // derived from.
    GetTextExtentPoint32W(context, letters.c_str(), static_cast<int>(letters.size()), &letterRow);
    const MessageLayoutUnits units = LayoutUnits(AverageCharSizeOf(letterRow.cx, letterRow.cy));

    // The buttons' order here sets their ids, their places and the captions copied with Ctrl+C.
    const std::vector<MessageButton> members = buttons_.InOrder();
    std::vector<int> captionWidths;
    for (const MessageButton button : members) {
        // The accelerator mark takes no room.
        captionWidths.push_back(Measure(context, WideFromUtf8(ButtonInfo(button).caption), 0,
                                        DT_WORDBREAK | DT_EXPANDTABS)
                                    .cx);
    }
    const std::wstring shownText = WideFromUtf8(DisplayText(text_));
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // The text wraps at TextAreaWidth of the screen width, so its height follows from that wrap.
    const SIZE measured = Measure(
        context, MeasureCaptionInstead(text_, caption_) ? WideFromUtf8(caption_) : shownText,
        TextAreaWidth(screenWidth), kWrapFormat);
    // The context's own font is selected again before it goes back to the window.
    SelectObject(context, previous);
    ReleaseDC(dialog, context);

    const MessageGeometry geometry =
        LayoutMessage(units, measured.cx, measured.cy, static_cast<int>(members.size()),
                      ButtonWidth(units.minButtonWidth, captionWidths));

    HWND image = CreateChild(dialog, L"STATIC", {}, SS_ICON | SS_REALSIZECONTROL, kIconId,
                             Rect(geometry.icon));
    // The icon comes from the system's stock icons, so the handle needs no release.
    SendMessageW(image, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, KindIcon(kind_))),
                 0);
    // Sets the icon control back to the layout's rectangle after the icon is assigned.
    SetWindowPos(image, nullptr, geometry.icon.left, geometry.icon.top, geometry.icon.width,
                 geometry.icon.height, SWP_NOZORDER | SWP_NOACTIVATE);
    CreateChild(dialog, L"STATIC", Utf8FromWide(shownText), SS_LEFT | SS_NOPREFIX, kMessageId,
                Rect(geometry.text));
    // The band lies under the buttons, which come after it; it keeps off their place.
    BPanel = CreateChild(dialog, L"STATIC", buttons_.Empty() ? kWaitCaption : std::string_view(),
                         SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX | WS_CLIPSIBLINGS, kBandId,
                         Rect(geometry.band));

    const MessageButton defaultButton = DefaultButton(buttons_);
    // The focus starts on the default button, or on the first one when that is not shown.
    HWND focus = nullptr;
    // Button i takes the place geometry.buttons[i], which LayoutMessage computed for
    // members.size() buttons.
    for (std::size_t i = 0; i < members.size(); ++i) {
        const bool isDefault = members[i] == defaultButton;
        HWND button =
            CreateChild(dialog, L"BUTTON", ButtonInfo(members[i]).caption,
                        WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                        kFirstButtonId + static_cast<int>(members[i]), Rect(geometry.buttons[i]));
        if (isDefault) {
            focus = button;
            // DM_SETDEFID makes Enter press this button.
            SendMessageW(dialog, DM_SETDEFID, kFirstButtonId + static_cast<int>(members[i]), 0);
        } else if (focus == nullptr && !buttons_.Contains(defaultButton)) {
            focus = button;
        }
    }
    // Done after all children exist, so each one takes the loaded font.
    SetFontOfAll(dialog, font_.Handle());
    SizeAndCentre(geometry.clientWidth, geometry.clientHeight);
    SetInitialFocus(focus);

    MessageBeep(KindSound(kind_));
    if (countdown_) {
        // Ticks every 1000 ms and is handled by CountdownTick through WM_TIMER.
        SetTimer(dialog, kCountdownTimer, 1000, nullptr);
    }
}

bool MessageForm::Handle(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_INITDIALOG:
            // The first focus is set when the dialog is shown (SetInitialFocus).
            result = FALSE;
            return true;
        case WM_CTLCOLORDLG:
            result = reinterpret_cast<INT_PTR>(white_);
            return true;
        case WM_CTLCOLORSTATIC: {
            // The band gets the button-face colour, and every other static is drawn on white like
            // the dialog.
            const bool band = reinterpret_cast<HWND>(lParam) == BPanel;
            auto* context = reinterpret_cast<HDC>(wParam);
            SetBkColor(context, band ? GetSysColor(COLOR_BTNFACE) : RGB(255, 255, 255));
            SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
            result = reinterpret_cast<INT_PTR>(band ? GetSysColorBrush(COLOR_BTNFACE) : white_);
            return true;
        }
        case WM_CTLCOLORBTN:
            result = reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
            return true;
        case WM_TIMER:
            // Other timers go on to the default handling.
            if (wParam == kCountdownTimer) {
                CountdownTick();
                result = TRUE;
                return true;
            }
            return false;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDCANCEL) {
                // Escape presses the cancel button; when that is not shown, nothing happens.
                PressButton(CancelButton(buttons_));
            } else if (id >= kFirstButtonId && id < kFirstButtonId + kMessageButtonCount) {
                // For example, id 1000 + static_cast<int>(button) gives back the button whose
                // result ends the dialog.
                const int resultCode =
                    ButtonInfo(static_cast<MessageButton>(id - kFirstButtonId)).result;
                // The help button ends nothing.
                if (resultCode != ResultNone) {
                    End(resultCode);
                }
            }
            // Every command is marked handled, including ignored ones.
            result = TRUE;
            return true;
        }
        case WM_DESTROY:
            // The timer is stopped with the window, so no tick arrives after the dialog is gone.
            KillTimer(Window(), kCountdownTimer);
            return false;
        default:
            return false;
    }
}

void MessageForm::PressButton(MessageButton button) {
    // BM_CLICK sends the button's own WM_COMMAND, so Escape takes the same path as a click. A
    // button not shown does nothing.
    if (buttons_.Contains(button)) {
        SendMessageW(GetDlgItem(Window(), kFirstButtonId + static_cast<int>(button)), BM_CLICK, 0,
                     0);
    }
}

bool MessageForm::PreviewMessage(const MSG& message) {
    // Only key presses aimed at the dialog or one of its children are screened.
    if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
        (message.hwnd == Window() || IsChild(Window(), message.hwnd) != FALSE)) {
        return DialogKeyDown(message);
    }
    return false;
}

bool MessageForm::DialogKeyDown(const MSG& message) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    // Only Ctrl+C with neither Shift nor Alt is consumed. Every other key goes on to the dialog
    // manager.
    if (message.wParam != 'C' || !ctrl || shift || alt) {
        return false;
    }
    MessageBeep(MB_OK);
    CopyTextToClipboard(DialogText());
    return true;
}

// The captions follow the buttons' order, matching what the dialog shows.
std::string MessageForm::DialogText() const {
    std::vector<std::string> captions;
    for (const MessageButton button : buttons_.InOrder()) {
        captions.emplace_back(ButtonInfo(button).caption);
    }
    return konnexa::DialogText(caption_, text_, captions);
}

void MessageForm::CountdownTick() {
    // With 10 seconds, the first tick leaves 9 and the band shows kWaitCaption followed by "9". At
    // 0 the text is left alone, and the dialog ends with ResultOk.
    --Remaining;
    if (ShowCountdown && Remaining > 0) {
        SetWindowTextW(BPanel,
                       WideFromUtf8(std::string(kWaitCaption) + std::to_string(Remaining)).c_str());
    }
    if (Remaining < 1) {
        // Stopped before End, so no further tick can count below zero.
        KillTimer(Window(), kCountdownTimer);
        End(ResultOk);
    }
}

}  // namespace

int ExecuteMessageDialog(HWND owner, std::string_view text, MessageKind kind,
                         MessageButtons buttons, int seconds) {
    MessageForm form(text, kind, buttons);
    const bool waitingNotice = buttons.Empty();
    if (waitingNotice) {
        // A notice without buttons can only end by the countdown, so it runs at least 10 seconds.
        seconds = std::max(seconds, 10);
    }
    // Only a waiting notice shows the seconds left. A dialog with buttons counts down silently
    // when seconds is positive.
    form.StartCountdown(seconds, waitingNotice);
    // A waiting notice has no close box and no system menu.
    const DWORD frame = waitingNotice ? WS_CAPTION : WS_CAPTION | WS_SYSMENU;
    // A null owner becomes the thread's active window.
    return form.Run(owner != nullptr ? owner : GetActiveWindow(), WS_POPUP | DS_MODALFRAME | frame);
}

int ShowWarning(HWND owner, std::string_view text, int seconds) {
    return ExecuteMessageDialog(owner, text, MessageKind::Warning, {MessageButton::OK}, seconds);
}

int MessageDialog(HWND owner, std::string_view text, MessageKind kind, MessageButtons buttons) {
    // Seconds 0 starts no timer, so only a button or the close box ends the dialog.
    return ExecuteMessageDialog(owner, text, kind, buttons, 0);
}

}  // namespace konnexa::win32

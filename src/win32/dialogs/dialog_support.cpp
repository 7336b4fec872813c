/*
 * Provides the helpers that the program's code-built dialogs share, along with the ModalDialog
 * base that runs them. Run creates an empty dialog from an in-memory template. DialogProc's
 * WM_INITDIALOG branch stores the object in the window and calls the derived Build, and every
 * later message goes to the derived Handle first. Run then disables the owner and pumps its own
 * loop until End sets ended_; it re-enables the owner before destroying the window. The dpi
 * helpers use user32's per-dpi functions where they can be found by name, and otherwise fall back
 * to the system dpi.
 */
#include "win32/dialogs/dialog_support.h"

#include <algorithm>
#include <vector>

#include "platform/windows/wide_text.h"

namespace konnexa::win32 {

namespace {

// Looks the name up in the user32 already loaded, without loading anything; a missing module or
// export gives null, which each caller checks.
template <typename Function>
Function User32Function(const char* name) {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    FARPROC address = user != nullptr ? GetProcAddress(user, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

// GetDpiForWindow, SystemParametersInfoForDpi and AdjustWindowRectExForDpi exist from Windows 10
// on; before, every screen has the system's dpi.
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using SystemParametersForDpiFunction = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

GetDpiForWindowFunction DpiForWindowFunction() {
    // The lookup happens once, on the first call, and its result, null included, is kept for the
    // life of the process.
    static const auto function = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    return function;
}

SystemParametersForDpiFunction SystemParametersForDpi() {
    static const auto function =
        User32Function<SystemParametersForDpiFunction>("SystemParametersInfoForDpi");
    return function;
}

AdjustForDpiFunction AdjustForDpi() {
    static const auto function = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    return function;
}

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    // Without a screen context, or when the answer isn't positive, 96 is used, which Scaled treats
    // as no scaling.
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : 96;
}

// EnumChildWindows callback; returning TRUE keeps the enumeration going over every descendant.
BOOL CALLBACK SetFontOfChild(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}

// An empty dialog template: a dialog window with the given style, no controls, no font of
// its own (the controls get the message font).
std::vector<WORD> DialogTemplate(DWORD style) {
    // The header's words plus three zero words for menu, class and title: DLGTEMPLATE is 18 bytes,
    // so 9 + 3 = 12 words. The control count, position and size stay zero, and SizeAndCentre sets
    // the real size later.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
    auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
    header->style = style;
    header->dwExtendedStyle = WS_EX_DLGMODALFRAME;
    // Menu, class and title stay empty (three zero words after the header).
    return words;
}

// Enter presses the push button that has the focus, whichever button is marked default.
bool PressFocusedButton(HWND dialog, const MSG& message) {
    // Only a WM_KEYDOWN of Enter is taken; any other message goes on to IsDialogMessageW and
    // normal dispatch.
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) {
        return false;
    }
    HWND focus = GetFocus();
    // Only a direct child of this dialog counts.
    if (focus == nullptr || GetParent(focus) != dialog) {
        return false;
    }
    wchar_t windowClass[16] = {};
    GetClassNameW(focus, windowClass, 16);
    const LONG_PTR type = GetWindowLongPtrW(focus, GWL_STYLE) & BS_TYPEMASK;
    // Only push buttons, default or not, are pressed; check boxes and radio buttons share the
    // Button class and are left to the dialog manager.
    if (lstrcmpiW(windowClass, L"Button") != 0 ||
        (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON)) {
        return false;
    }
    // Sends the click as the button itself would, with its identifier and BN_CLICKED, and reports
    // the key as used so it goes no further.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                 reinterpret_cast<LPARAM>(focus));
    return true;
}

}  // namespace

void DialogFont::Load(int dpi, bool bold) {
    // Any earlier font is released first, so loading again for another dpi doesn't keep two fonts.
    Release();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    bool read = false;
    // The per-dpi metrics give the message font sized for dpi; when that function is missing or
    // fails, the system-dpi metrics are used.
    if (SystemParametersForDpiFunction function = SystemParametersForDpi(); function != nullptr) {
        read = function(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0,
                        static_cast<UINT>(dpi)) != FALSE;
    }
    if (!read) {
        read =
            SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) != FALSE;
    }
    if (read) {
        if (bold) {
            metrics.lfMessageFont.lfWeight = FW_BOLD;
        }
        // Only a created font is owned; the stock fallback below leaves owned_ false, so Release
        // never deletes it.
        font_ = CreateFontIndirectW(&metrics.lfMessageFont);
        owned_ = font_ != nullptr;
    }
    if (font_ == nullptr) {
        font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
}

void DialogFont::Release() {
    if (owned_) {
        DeleteObject(font_);
    }
    font_ = nullptr;
    owned_ = false;
}

DialogFont::~DialogFont() {
    Release();
}

int DpiOf(HWND window) {
    // A null window, a missing GetDpiForWindow or a zero answer all fall back to the screen's dpi.
    if (GetDpiForWindowFunction function = DpiForWindowFunction();
        function != nullptr && window != nullptr) {
        const UINT dpi = function(window);
        if (dpi > 0) {
            return static_cast<int>(dpi);
        }
    }
    return SystemDpi();
}

int Scaled(int length, int dpi) {
    // MulDiv multiplies before it divides, so no precision is lost: Scaled(466, 144) is 699, and
    // Scaled(x, 96) is x.
    return MulDiv(length, dpi, 96);
}

void SetFontOfAll(HWND window, HFONT font) {
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EnumChildWindows(window, SetFontOfChild, reinterpret_cast<LPARAM>(font));
}

HWND CreateChild(HWND parent, const wchar_t* windowClass, std::string_view text, DWORD style,
                 int id, RECT place, DWORD exStyle) {
    // WS_CHILD and WS_VISIBLE are always added to style, the identifier travels in the menu
    // parameter as child windows take it, and place is turned from edges into position and size.
    return CreateWindowExW(
        exStyle, windowClass, WideFromUtf8(text).c_str(), WS_CHILD | WS_VISIBLE | style, place.left,
        place.top, place.right - place.left, place.bottom - place.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // Leaves one extra character for the terminator that GetWindowTextW writes; the string is then
    // cut to the count actually copied, so a failure yields an empty string.
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return Utf8FromWide(text);
}

bool CopyTextToClipboard(std::string_view text) {
    // Opened without an owner window, and every path after a successful open reaches
    // CloseClipboard.
    if (OpenClipboard(nullptr) == FALSE) {
        return false;
    }
    const std::wstring wide = WideFromUtf8(text);
    // Includes room for the terminating zero, which is copied too.
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    bool copied = false;
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes); memory != nullptr) {
        if (void* target = GlobalLock(memory); target != nullptr) {
            std::copy_n(wide.c_str(), wide.size() + 1, static_cast<wchar_t*>(target));
            GlobalUnlock(memory);
            // The clipboard is emptied only once the text is ready, so a failed allocation or lock
            // leaves its earlier content in place.
            EmptyClipboard();
            // The clipboard owns the memory once it took it.
            copied = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        if (!copied) {
            // Freed only when SetClipboardData didn't take the memory.
            GlobalFree(memory);
        }
    }
    CloseClipboard();
    return copied;
}

int ModalDialog::Run(HWND owner, DWORD style) {
    // owner_ and dpi_ are set before creation because Build runs inside
    // CreateDialogIndirectParamW, during WM_INITDIALOG, and reads dpi_ through Dpi().
    owner_ = owner;
    dpi_ = DpiOf(owner);
    const std::vector<WORD> dialogTemplate = DialogTemplate(style);
    window_ = CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
        owner, DialogProc, reinterpret_cast<LPARAM>(this));
    // If creation fails, Run gives the same result as a close.
    if (window_ == nullptr) {
        return CloseResult();
    }
    // Modal to the owner: it takes no input while the dialog is open.
    const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner) != FALSE;
    if (ownerWasEnabled) {
        EnableWindow(owner, FALSE);
    }
    ShowWindow(window_, SW_SHOW);
    if (initialFocus_ != nullptr) {
        SetFocus(initialFocus_);
    }
    MSG message;
    // Loops until End sets ended_, whether End is called by Handle during dispatch or from
    // elsewhere.
    while (!ended_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW returns 0 for WM_QUIT and -1 on error; a quit is posted again with its exit
        // code so the loop that called the dialog sees it too.
        if (got == 0 || got == -1) {
            // The program is ending: the loop that called the dialog gets the request too.
            if (got == 0) {
                PostQuitMessage(static_cast<int>(message.wParam));
            }
            End(QuitResult());
            break;
        }
        // The order matters: the derived PreviewMessage sees each message first, then Enter on a
        // push button is handled, then the dialog manager's keyboard handling; only what none of
        // them takes is dispatched.
        if (PreviewMessage(message) || PressFocusedButton(window_, message) ||
            IsDialogMessageW(window_, &message) != FALSE) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The owner is enabled before the dialog goes, so that it becomes the active window again.
    if (ownerWasEnabled) {
        EnableWindow(owner, TRUE);
    }
    DestroyWindow(window_);
    window_ = nullptr;
    return result_;
}

void ModalDialog::End(int result) {
    // Only the first End counts, so later calls keep the first result.
    if (!ended_) {
        ended_ = true;
        result_ = result;
        // Wakes the loop when the end came from a message sent outside of it.
        PostMessageW(window_, WM_NULL, 0, 0);
    }
}

// By default no message is handled here, so DialogProc applies its own WM_CLOSE rule and otherwise
// returns FALSE.
bool ModalDialog::Handle(UINT, WPARAM, LPARAM, INT_PTR&) {
    return false;
}

bool ModalDialog::PreviewMessage(const MSG&) {
    return false;
}

void ModalDialog::SizeAndCentre(int width, int height) {
    // Width and height are the client area; the per-dpi adjust adds the frame for dpi_, and the
    // system-dpi adjust is used where that function is missing or fails.
    RECT frame{0, 0, width, height};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    const AdjustForDpiFunction adjust = AdjustForDpi();
    if (adjust == nullptr ||
        adjust(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi_)) == FALSE) {
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    }
    const int frameWidth = frame.right - frame.left;
    const int frameHeight = frame.bottom - frame.top;

    RECT area{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    // The work area comes from the owner's monitor, or from the primary monitor when there is no
    // owner; if that lookup fails, the system's work area is used.
    HMONITOR screen = owner_ != nullptr ? MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST)
                                        : MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY);
    if (GetMonitorInfoW(screen, &monitor) != FALSE) {
        area = monitor.rcWork;
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT over = area;
    if (owner_ != nullptr) {
        GetWindowRect(owner_, &over);
    }
    // Centres over the owner's window rectangle, or over the work area when there is no owner.
    int left = over.left + (over.right - over.left - frameWidth) / 2;
    int top = over.top + (over.bottom - over.top - frameHeight) / 2;
    // Clamps to the right edge and then the left, so a dialog wider than the area lines up with
    // its left edge. Example: area 0..1920, owner 1700..2300, frame 500 wide: centring gives 1750,
    // the min with 1420 gives 1420, and the max with 0 keeps 1420.
    left = std::max(std::min(left, static_cast<int>(area.right) - frameWidth),
                    static_cast<int>(area.left));
    top = std::max(std::min(top, static_cast<int>(area.bottom) - frameHeight),
                   static_cast<int>(area.top));
    SetWindowPos(window_, nullptr, left, top, frameWidth, frameHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK ModalDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_INITDIALOG carries the object pointer given to CreateDialogIndirectParamW. It is stored
    // in DWLP_USER for later messages, and window_ is set before Build so that calls on window_
    // inside Build work.
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<ModalDialog*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        self->window_ = dialog;
        self->Build(dialog);
        // TRUE lets the dialog manager set the default focus unless Handle changes it.
        INT_PTR result = TRUE;
        self->Handle(message, wParam, lParam, result);
        return result;
    }
    auto* self = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Messages that arrive before WM_INITDIALOG find no stored pointer and get FALSE.
    if (self == nullptr) {
        return FALSE;
    }
    INT_PTR result = FALSE;
    if (self->Handle(message, wParam, lParam, result)) {
        return result;
    }
    if (message == WM_CLOSE) {
        // With a negative CloseResult the close request does nothing; TRUE is returned either way,
        // so WM_CLOSE gets no further handling.
        if (self->CloseResult() >= 0) {
            self->End(self->CloseResult());
        }
        return TRUE;
    }
    return FALSE;
}

}  // namespace konnexa::win32

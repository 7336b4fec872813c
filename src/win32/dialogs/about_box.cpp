/*
 * Shows the about box as a modal dialog that is built in code rather than from a template. Build
 * creates a sunken panel holding the program's icon, the caption in bold and the greeting, then
 * adds the "ok" and documentation buttons. Each control is placed from a designed 96-dpi rectangle
 * scaled to the owner's dpi. When the caption is wider than the designed room, the box, the panel,
 * the greeting and "ok" all widen or shift right by the same amount. Handle colours the statics
 * and turns the buttons and Escape into the result that ShowAboutBox returns from
 * ModalDialog::Run.
 */
#include <algorithm>

#include "platform/windows/wide_text.h"
#include "texts/dialogs.h"
#include "win32/dialogs/dialog_support.h"
#include "win32/dialogs/dialogs.h"
#include "win32/resource_ids.h"

namespace konnexa::win32 {

namespace {

// Child identifiers. Each button's identifier is 1000 plus the result that button ends the box
// with, so a command and its result stay paired.
constexpr int kPanelId = 100;
constexpr int kIconId = 101;
constexpr int kNameId = 102;
constexpr int kCommentsId = 103;
constexpr int kOkId = 1000 + kAboutOk;
constexpr int kDocumentationId = 1000 + kAboutDocumentation;

// The designed places, in pixels at 96 dpi, in the client area.
constexpr int kClientWidth = 466;
constexpr int kClientHeight = 209;
// Rectangles are {left, top, right, bottom}, written as start plus size; Scaled below multiplies
// every edge by dpi/96, so at 144 dpi the client width 466 becomes 699.
constexpr RECT kPanel{7, 8, 7 + 453, 8 + 161};
constexpr RECT kIcon{14, 16, 14 + 60, 16 + 59};  // in the panel
constexpr int kTextLeft = 88;                    // in the panel
constexpr int kNameTop = 16;
constexpr RECT kComments{88, 38, 88 + 348, 38 + 110};
constexpr RECT kOkButton{369, 175, 369 + 75, 175 + 25};
constexpr RECT kDocumentationButton{37, 175, 37 + 170, 175 + 25};

// A static control breaks its lines at "\r\n".
std::string WindowsLines(std::string_view text) {
    // Puts a carriage return before each line feed, so "a\nb" becomes "a\r\nb"; the greeting
    // passes through this before it reaches its static.
    std::string lines;
    for (const char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    return lines;
}

// Shifts each edge by dx and dy before scaling; passing the panel's origin turns a rectangle given
// inside the panel into one in the client area.
RECT Scaled(RECT place, int dpi, int dx = 0, int dy = 0) {
    return {win32::Scaled(place.left + dx, dpi), win32::Scaled(place.top + dy, dpi),
            win32::Scaled(place.right + dx, dpi), win32::Scaled(place.bottom + dy, dpi)};
}

// TAboutBox: the about box with the version, the copyright and the documentation's button.
class TAboutBox final : public ModalDialog {
public:
    explicit TAboutBox(const AboutBoxTexts& texts) : texts_(texts) {}
    // Only an icon loaded from the program's resources is kept in picture_; the shared
    // IDI_APPLICATION fallback is never stored, so it is never destroyed.
    ~TAboutBox() override {
        if (picture_ != nullptr) {
            DestroyIcon(picture_);
        }
    }
    TAboutBox(const TAboutBox&) = delete;
    TAboutBox& operator=(const TAboutBox&) = delete;

protected:
    void Build(HWND dialog) override;
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    int CloseResult() const override { return kAboutClosed; }

private:
    // A reference, so the texts must outlive the box; ShowAboutBox keeps the box within one call
    // on its caller's texts.
    const AboutBoxTexts& texts_;
    DialogFont font_;
    DialogFont bold_;
    HICON picture_ = nullptr;
    // OKButton: the button that closes the box.
    HWND OKButton = nullptr;
};

void TAboutBox::Build(HWND dialog) {
    // Runs inside WM_INITDIALOG, when Dpi() already holds the owner's dpi; both fonts load for
    // that dpi so the measurement below matches what is drawn.
    const int dpi = Dpi();
    font_.Load(dpi);
    bold_.Load(dpi, true);
    const std::wstring name = WideFromUtf8(texts_.caption);
    SetWindowTextW(dialog, name.c_str());

    // The name line is as wide as its text; where the font makes it wider than the designed
    // box, the box grows with it rather than cut it.
    HDC context = GetDC(dialog);
    // The caption is measured in the bold font it is drawn in, because the regular font would give
    // a different width.
    HGDIOBJ previous = SelectObject(context, bold_.Handle());
    SIZE nameSize{};
    GetTextExtentPoint32W(context, name.c_str(), static_cast<int>(name.size()), &nameSize);
    SelectObject(context, previous);
    ReleaseDC(dialog, context);
    const int designedWidth = win32::Scaled(kClientWidth, dpi);
    // Example at 96 dpi: the fixed part scales to 122, so a caption 400 pixels wide gives width
    // 522 and wider 56, while a caption 300 wide keeps 466 and wider 0.
    const int width =
        std::max(designedWidth, win32::Scaled(kPanel.left + kTextLeft + 14 + 13, dpi) +
                                    static_cast<int>(nameSize.cx));
    const int wider = width - designedWidth;

    RECT panel = Scaled(kPanel, dpi);
    panel.right += wider;
    CreateChild(dialog, L"STATIC", {}, SS_SUNKEN | WS_CLIPSIBLINGS, kPanelId, panel,
                WS_EX_STATICEDGE);

    const int iconWidth = win32::Scaled(kIcon.right - kIcon.left, dpi);
    const int iconHeight = win32::Scaled(kIcon.bottom - kIcon.top, dpi);
    // Asks for the icon at exactly the scaled size; a null result falls back to the system's
    // application icon when the icon is set.
    picture_ =
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_KONNEXA),
                                      IMAGE_ICON, iconWidth, iconHeight, 0));
    HWND icon = CreateChild(dialog, L"STATIC", {}, SS_ICON | SS_REALSIZECONTROL, kIconId,
                            Scaled(kIcon, dpi, kPanel.left, kPanel.top));
    SendMessageW(icon, STM_SETICON,
                 reinterpret_cast<WPARAM>(
                     picture_ != nullptr ? picture_ : LoadIconW(nullptr, IDI_APPLICATION)),
                 0);
    // Sets the icon control's position and size again once the icon is assigned, so it keeps the
    // scaled size inside the panel.
    SetWindowPos(icon, nullptr, win32::Scaled(kPanel.left + kIcon.left, dpi),
                 win32::Scaled(kPanel.top + kIcon.top, dpi), iconWidth, iconHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    const int nameLeft = win32::Scaled(kPanel.left + kTextLeft, dpi);
    const int nameTop = win32::Scaled(kPanel.top + kNameTop, dpi);
    // The name's control is exactly as big as the measured text rather than a designed rectangle.
    HWND productName =
        CreateChild(dialog, L"STATIC", texts_.caption, SS_LEFT | SS_NOPREFIX, kNameId,
                    {nameLeft, nameTop, nameLeft + nameSize.cx, nameTop + nameSize.cy});
    RECT comments = Scaled(kComments, dpi, kPanel.left, kPanel.top);
    comments.right += wider;
    // SS_EDITCONTROL makes the static wrap words as a multiline edit does; its right edge grows
    // with the box.
    HWND greeting = CreateChild(dialog, L"STATIC", WindowsLines(texts_.greeting),
                                SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, kCommentsId, comments);

    // The tab order: "ok" first, then the documentation button, which is marked default.
    RECT ok = Scaled(kOkButton, dpi);
    // Only "ok" moves with the wider box, so it stays at the right edge while the documentation
    // button keeps its place on the left.
    OffsetRect(&ok, wider, 0);
    OKButton = CreateChild(dialog, L"BUTTON", texts::kAboutOkButton, WS_TABSTOP | BS_PUSHBUTTON,
                           kOkId, ok);
    CreateChild(dialog, L"BUTTON", texts_.documentationButton, WS_TABSTOP | BS_DEFPUSHBUTTON,
                kDocumentationId, Scaled(kDocumentationButton, dpi));
    // Marks the documentation button as the dialog's default, but the run loop still sends Enter
    // to the focused push button.
    SendMessageW(dialog, DM_SETDEFID, kDocumentationId, 0);

    // The order matters: every child gets the regular font first and then the name is switched to
    // bold; the reverse order would leave the name regular.
    SetFontOfAll(dialog, font_.Handle());
    SendMessageW(productName, WM_SETFONT, reinterpret_cast<WPARAM>(bold_.Handle()), FALSE);
    SendMessageW(greeting, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
    // Given the client size; ModalDialog adds the frame and centres the box.
    SizeAndCentre(width, win32::Scaled(kClientHeight, dpi));
    // Enter presses the button with the focus, which starts on "ok".
    SetInitialFocus(OKButton);
}

bool TAboutBox::Handle(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
    switch (message) {
        case WM_INITDIALOG:
            // FALSE stops the dialog manager from choosing the focus, so the focus set through
            // SetInitialFocus stands.
            result = FALSE;
            return true;
        case WM_CTLCOLORSTATIC: {
            auto* context = reinterpret_cast<HDC>(wParam);
            // The statics, the panel included, are drawn in the highlight colours, and the
            // returned brush paints their background.
            SetBkColor(context, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(context, GetSysColor(COLOR_HIGHLIGHTTEXT));
            result = reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_HIGHLIGHT));
            return true;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kOkId:
                // Escape arrives as IDCANCEL from IsDialogMessageW and ends the box like "ok";
                // closing through the title bar goes to ModalDialog's WM_CLOSE branch and gives
                // kAboutClosed instead.
                case IDCANCEL:  // Escape presses "ok"
                    End(kAboutOk);
                    break;
                case kDocumentationId:
                    End(kAboutDocumentation);
                    break;
                default:
                    break;
            }
            // Every command is reported as handled, including commands from controls other than
            // the two buttons.
            result = TRUE;
            return true;
        default:
            return false;
    }
}

}  // namespace

// Returns kAboutOk, kAboutDocumentation or kAboutClosed, or whatever Run gives when the dialog
// can't be created or the program quits while it is open.
int ShowAboutBox(HWND owner, const AboutBoxTexts& texts) {
    TAboutBox box(texts);
    return box.Run(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
}

}  // namespace konnexa::win32

#pragma once

#include "texts/window.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace konnexa::win32 {

// The title of the program's dialogs.
using texts::kApplicationTitle;

// The system's message font for a dpi (made for the system's dpi where the system cannot make
// it for another), or the default font of the interface when it cannot be read. Empty until
// loaded.
class DialogFont {
public:
    DialogFont() = default;
    ~DialogFont();
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;

    // bold: the same font in bold.
    void Load(int dpi, bool bold = false);
    HFONT Handle() const { return font_; }

private:
    void Release();

    HFONT font_ = nullptr;
    bool owned_ = false;
};

// The dots per inch of the window's monitor (of the screen before it exists), and a length of
// the 96-dpi design scaled to it.
int DpiOf(HWND window);
int Scaled(int length, int dpi);

// Sets the font of a window and of all its children.
void SetFontOfAll(HWND window, HFONT font);

// A child window with a UTF-8 text at a place in its parent's client area.
HWND CreateChild(HWND parent, const wchar_t* windowClass, std::string_view text, DWORD style,
                 int id, RECT place, DWORD exStyle = 0);

// The window's text as UTF-8.
std::string WindowText(HWND window);

// Puts text on the clipboard as Unicode text; false when the clipboard could not be had.
bool CopyTextToClipboard(std::string_view text);

// A modal dialog built at run time: a dialog window without controls of its own, filled by
// Build. Run disables the owner, shows the dialog, serves messages until End is called and
// returns End's result. The close box ends it with CloseResult, unless that is none.
class ModalDialog {
public:
    virtual ~ModalDialog() = default;

    int Run(HWND owner, DWORD style);

protected:
    void End(int result);
    HWND Window() const { return window_; }

    // Creates the controls, sets the caption and the client size.
    virtual void Build(HWND dialog) = 0;
    // A message of the dialog; true when handled, with the dialog procedure's result.
    virtual bool Handle(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    // A message of the loop before the dialog manager sees it; true when it was consumed.
    virtual bool PreviewMessage(const MSG& message);
    // The result of the close box; std::nullopt-like -1: the close box does nothing.
    virtual int CloseResult() const = 0;
    // The result when the program is told to quit while the dialog runs.
    virtual int QuitResult() const { return CloseResult(); }

    // The dpi the dialog is laid out for: that of its owner's screen (of the main screen without
    // an owner).
    int Dpi() const { return dpi_; }
    // Sizes the window for a client area of width × height and centres it over the owner
    // (the screen's work area without one), kept inside the work area.
    void SizeAndCentre(int width, int height);
    // The control that has the focus when the dialog opens.
    void SetInitialFocus(HWND control) { initialFocus_ = control; }

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    HWND initialFocus_ = nullptr;
    int dpi_ = 96;
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace konnexa::win32

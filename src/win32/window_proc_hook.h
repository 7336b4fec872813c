#pragma once

#include <windows.h>

namespace konnexa {

// Puts a procedure in front of a control's own, as a subclass does, and keeps what it needs in
// the control's user data, which the program owns. The common controls' subclasses keep theirs
// in a window property, and reading one costs some window systems a round trip to their server
// on every message the control gets; the user data is read in place. The hook leaves the
// control when it goes or when the control is destroyed, whichever comes first.
class WindowProcHook {
public:
    // Handles one of the control's messages; hook.Next hands it to the control's own procedure.
    using Proc = LRESULT (*)(const WindowProcHook& hook, HWND window, UINT message, WPARAM wParam,
                             LPARAM lParam);

    WindowProcHook(HWND window, Proc proc, void* owner);
    ~WindowProcHook();

    WindowProcHook(const WindowProcHook&) = delete;
    WindowProcHook& operator=(const WindowProcHook&) = delete;

    // What the procedure was given with the hook.
    void* Owner() const { return owner_; }
    LRESULT Next(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;

private:
    static LRESULT CALLBACK Enter(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Leave();

    HWND window_ = nullptr;
    Proc proc_;
    void* owner_;
    WNDPROC next_ = nullptr;
};

}  // namespace konnexa

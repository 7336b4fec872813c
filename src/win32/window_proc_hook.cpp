#include "win32/window_proc_hook.h"

namespace konnexa {

WindowProcHook::WindowProcHook(HWND window, Proc proc, void* owner) : proc_(proc), owner_(owner) {
    if (window == nullptr) {
        return;
    }
    window_ = window;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    next_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProcHook::Enter)));
}

WindowProcHook::~WindowProcHook() {
    Leave();
}

void WindowProcHook::Leave() {
    if (window_ == nullptr) {
        return;
    }
    // A procedure put in front of ours later still hands messages to ours, which then finds no
    // hook and passes them on.
    if (GetWindowLongPtrW(window_, GWLP_WNDPROC) ==
        reinterpret_cast<LONG_PTR>(&WindowProcHook::Enter)) {
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next_));
    }
    if (GetWindowLongPtrW(window_, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    }
    window_ = nullptr;
}

LRESULT WindowProcHook::Next(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const {
    return CallWindowProcW(next_, window, message, wParam, lParam);
}

LRESULT CALLBACK WindowProcHook::Enter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* hook = reinterpret_cast<WindowProcHook*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (hook == nullptr) {
        // The hook has left: the control's class procedure is the one it stood in front of.
        const auto own = reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC));
        return CallWindowProcW(own, window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        const LRESULT result = hook->proc_(*hook, window, message, wParam, lParam);
        hook->Leave();
        return result;
    }
    return hook->proc_(*hook, window, message, wParam, lParam);
}

}  // namespace konnexa

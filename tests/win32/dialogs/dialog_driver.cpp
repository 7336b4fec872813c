/*
 * Test helpers that let a test act inside a modal dialog while the call that shows it is still
 * blocked. Then stores one pending step in a function-local static and starts a 20 ms thread
 * timer; Tick hands the step the visible, enabled dialog of this thread once one exists. A second
 * timer, re-armed by every Then, closes a dialog left open and records a failure. The remaining
 * functions read window texts and children, post keys with chosen modifier state, and read or
 * replace the clipboard's Unicode text.
 */
#include "dialog_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/windows/wide_text.h"

namespace konnexa::win32::test {

namespace {

// The single step waiting for a dialog; a second Then before Tick has run replaces it.
std::function<void(HWND)>& PendingStep() {
    static std::function<void(HWND)> step;
    return step;
}

// Id of the armed deadline timer; 0 means none is armed.
UINT_PTR& DeadlineTimer() {
    static UINT_PTR timer = 0;
    return timer;
}

// A dialog still open long after its last step is a failure; it is closed so that the test
// program goes on.
void CALLBACK Deadline(HWND, UINT, UINT_PTR timer, DWORD) {
    // Thread timers repeat, so the deadline is stopped first to fire only once.
    KillTimer(nullptr, timer);
    DeadlineTimer() = 0;
    if (HWND dialog = ShownDialog(); dialog != nullptr) {
        ADD_FAILURE() << "a dialog was left open: " << TextOf(dialog);
        // Both a cancel command and a close request are posted, so a dialog that ignores one of
        // them can still end by the other.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    }
}

void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = ShownDialog();
    // Until a dialog is shown and a step waits, the timer stays alive and fires again 20 ms later.
    if (dialog == nullptr || !PendingStep()) {
        return;
    }
    KillTimer(nullptr, timer);
    // The slot is emptied before the step runs, so a step that calls Then stores its follower
    // there instead of having it cleared afterwards.
    std::function<void(HWND)> step = std::exchange(PendingStep(), nullptr);
    step(dialog);
}

// Stops the enumeration at the first visible, enabled window of the system dialog class, so a
// dialog disabled under a modal prompt is skipped; found must point at an HWND.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t windowClass[16] = {};
    GetClassNameW(window, windowClass, 16);
    if (lstrcmpW(windowClass, L"#32770") == 0 && IsWindowVisible(window) != FALSE &&
        IsWindowEnabled(window) != FALSE) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

struct ChildSearch {
    const wchar_t* windowClass;
    HWND parent;
    std::vector<HWND> found;
};

// EnumChildWindows visits all descendants, so the parent check keeps only direct children;
// returning TRUE continues through all of them.
BOOL CALLBACK CollectChild(HWND window, LPARAM search) {
    auto& wanted = *reinterpret_cast<ChildSearch*>(search);
    wchar_t windowClass[64] = {};
    GetClassNameW(window, windowClass, 64);
    if (GetParent(window) == wanted.parent && lstrcmpiW(windowClass, wanted.windowClass) == 0) {
        wanted.found.push_back(window);
    }
    return TRUE;
}

}  // namespace

void Then(std::function<void(HWND)> step) {
    PendingStep() = std::move(step);
    // With a null window the id argument is ignored and the system picks a new timer id.
    SetTimer(nullptr, 0, 20, Tick);
    if (DeadlineTimer() != 0) {
        KillTimer(nullptr, DeadlineTimer());
    }
    // The 30 seconds count from the latest Then, so a chain of steps is timed from its last link.
    DeadlineTimer() = SetTimer(nullptr, 0, 30000, Deadline);
}

HWND ShownDialog() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

void PostKey(HWND dialog, UINT virtualKey) {
    HWND focus = GetFocus();
    // The key-down lParam carries a repeat count of 1; the key-up value also sets bits 30 and 31,
    // which mark a key being released.
    PostMessageW(focus != nullptr ? focus : dialog, WM_KEYDOWN, virtualKey, 1);
    PostMessageW(focus != nullptr ? focus : dialog, WM_KEYUP, virtualKey, 0xC0000001);
}

void HoldModifiers(bool ctrl, bool shift) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE down = 0x80;
    // 0x80 is the high bit that marks a key as down; the left-hand variants are set too, and false
    // clears both.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl ? down : 0;
    keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? down : 0;
    SetKeyboardState(keys);
}

std::vector<HWND> ChildrenOfClass(HWND dialog, const wchar_t* windowClass) {
    ChildSearch search{windowClass, dialog, {}};
    EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string TextOf(HWND window) {
    // One extra character for the terminator; a failed GetWindowTextW returns 0, and the max keeps
    // any result from going below 0 before the resize.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        std::max(GetWindowTextW(window, text.data(), static_cast<int>(text.size())), 0)));
    return Utf8FromWide(text);
}

std::string ClipboardText() {
    if (OpenClipboard(nullptr) == FALSE) {
        return {};
    }
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data)); wide != nullptr) {
            text = Utf8FromWide(wide);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void SetClipboardText(const std::wstring& text) {
    if (OpenClipboard(nullptr) == FALSE) {
        return;
    }
    EmptyClipboard();
    // Bytes include the terminator: "vorher" has 6 characters, so 7 wide characters or 14 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes); memory != nullptr) {
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        // Once SetClipboardData succeeds the clipboard owns the memory; only on failure is it
        // freed here.
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

}  // namespace konnexa::win32::test

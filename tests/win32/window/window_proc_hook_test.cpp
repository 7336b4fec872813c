// A procedure put in front of a control's own: it sees the control's messages first and hands
// on those it does not keep; it leaves when it goes or when the control is destroyed, also
// where another subclass was put in front of it meanwhile.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>

#include "win32/window_proc_hook.h"

namespace konnexa::testing {
namespace {

constexpr wchar_t kClassName[] = L"KonnexaWindowProcHookTest";
constexpr UINT kKept = WM_APP + 1;     // the hook answers it alone
constexpr UINT kPassed = WM_APP + 2;   // the hook notes it and hands it on
constexpr LRESULT kControlAnswer = 7;  // the control's own answer to both

// What reached whom, in order: "h" for the hook, "c" for the control, "s" for a later subclass.
std::string g_seen;

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kKept || message == kPassed) {
        g_seen += 'c';
        return kControlAnswer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT HookProc(const WindowProcHook& hook, HWND window, UINT message, WPARAM wParam,
                 LPARAM lParam) {
    if (message == kKept) {
        g_seen += 'h';
        return 1;
    }
    if (message == kPassed) {
        g_seen += 'h';
    }
    if (message == WM_NCDESTROY) {
        *static_cast<bool*>(hook.Owner()) = true;
    }
    return hook.Next(window, message, wParam, lParam);
}

LRESULT CALLBACK LaterSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR /*id*/, DWORD_PTR /*data*/) {
    if (message == kPassed) {
        g_seen += 's';
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

class WindowProcHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ControlProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        RegisterClassW(&windowClass);
        control_ = CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(control_, nullptr);
        g_seen.clear();
    }

    void TearDown() override {
        if (IsWindow(control_) != FALSE) {
            DestroyWindow(control_);
        }
    }

    // What the control answers to both messages, and who saw them.
    std::string Send() {
        g_seen.clear();
        const LRESULT kept = SendMessageW(control_, kKept, 0, 0);
        const LRESULT passed = SendMessageW(control_, kPassed, 0, 0);
        return std::to_string(kept) + std::to_string(passed) + " " + g_seen;
    }

    HWND control_ = nullptr;
    bool destroyed_ = false;
};

TEST_F(WindowProcHookTest, SeesTheControlsMessagesFirstAndLeavesItAsItWas) {
    const LONG_PTR own = GetWindowLongPtrW(control_, GWLP_WNDPROC);
    {
        const WindowProcHook hook(control_, &HookProc, &destroyed_);
        EXPECT_EQ(Send(), "17 hhc");
    }
    EXPECT_EQ(GetWindowLongPtrW(control_, GWLP_WNDPROC), own);
    EXPECT_EQ(GetWindowLongPtrW(control_, GWLP_USERDATA), 0);
    EXPECT_EQ(Send(), "77 cc");
}

TEST_F(WindowProcHookTest, LeavesWhenTheControlIsDestroyed) {
    const WindowProcHook hook(control_, &HookProc, &destroyed_);
    DestroyWindow(control_);
    EXPECT_TRUE(destroyed_);
    // The hook goes afterwards and touches nothing of the window that went.
}

TEST_F(WindowProcHookTest, ASubclassPutInFrontLaterStillReachesTheControl) {
    std::optional<WindowProcHook> hook;
    hook.emplace(control_, &HookProc, &destroyed_);
    ASSERT_TRUE(SetWindowSubclass(control_, &LaterSubclass, 1, 0));
    EXPECT_EQ(Send(), "17 hshc");
    // The hook goes first: the subclass hands on to the control's own procedure.
    hook.reset();
    EXPECT_EQ(Send(), "77 csc");
    RemoveWindowSubclass(control_, &LaterSubclass, 1);
    EXPECT_EQ(Send(), "77 cc");
}

}  // namespace
}  // namespace konnexa::testing

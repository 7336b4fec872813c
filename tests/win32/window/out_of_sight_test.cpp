// A window kept out of sight while a control changes: meanwhile nothing of it is drawn, and
// afterwards it is shown again and drawn whole, frame included, and its children where they
// may have lost something; a window that was not shown stays as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include "win32/out_of_sight.h"

namespace konnexa::testing {
namespace {

constexpr wchar_t kClassName[] = L"KonnexaOutOfSightTest";

// Counts the frames a window is asked to draw.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCPAINT) {
        auto* frames = reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (frames != nullptr) {
            ++*frames;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class OutOfSightTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = CountingProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        RegisterClassW(&windowClass);
        top_ = CreateWindowExW(0, kClassName, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 400,
                               300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(top_, nullptr);
        control_ =
            Child(top_, WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_CLIPCHILDREN, 10, 10, 300, 200);
        inner_ = Child(control_, WS_VISIBLE, 0, 0, 100, 20);
        SetWindowLongPtrW(control_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&frames_));
        ShowWindow(top_, SW_SHOWNOACTIVATE);
        UpdateWindow(top_);
        frames_ = 0;
    }

    void TearDown() override {
        if (top_ != nullptr) {
            DestroyWindow(top_);
        }
    }

    static HWND Child(HWND parent, DWORD style, int x, int y, int width, int height) {
        return CreateWindowExW(0, kClassName, L"", WS_CHILD | style, x, y, width, height, parent,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }

    // Whether anything of a window waits to be drawn.
    static bool Waiting(HWND window) { return GetUpdateRect(window, nullptr, FALSE) != FALSE; }

    HWND top_ = nullptr;
    HWND control_ = nullptr;
    HWND inner_ = nullptr;
    int frames_ = 0;
};

TEST_F(OutOfSightTest, AShownWindowIsHiddenMeanwhileAndDrawnWholeAfterwards) {
    ASSERT_FALSE(Waiting(control_));
    {
        const OutOfSight unseen(control_);
        EXPECT_FALSE(IsWindowVisible(control_));
        EXPECT_FALSE(IsWindowVisible(inner_));
        // Drawing meanwhile leaves nothing to be drawn.
        InvalidateRect(control_, nullptr, TRUE);
        EXPECT_FALSE(Waiting(control_));
    }
    EXPECT_TRUE(IsWindowVisible(control_));
    EXPECT_TRUE(IsWindowVisible(inner_));
    RECT client{};
    GetClientRect(control_, &client);
    RECT waiting{};
    ASSERT_TRUE(GetUpdateRect(control_, &waiting, FALSE));
    EXPECT_TRUE(EqualRect(&waiting, &client));
    // The child, clipped and of the same size, is as it was drawn.
    EXPECT_FALSE(Waiting(inner_));
    // The frame, scroll bar included, is drawn with the next paint, once.
    UpdateWindow(control_);
    EXPECT_EQ(frames_, 1);
    EXPECT_FALSE(Waiting(control_));
}

// Children are drawn again when the window does not clip them, when its client area changed
// size meanwhile (a list's header follows its width), or when they were waiting to be drawn.
TEST_F(OutOfSightTest, ChildrenAreDrawnAgainWhereTheyMayHaveLostSomething) {
    const HWND unclipped = Child(top_, WS_VISIBLE | WS_VSCROLL, 10, 220, 300, 60);
    const HWND itsChild = Child(unclipped, WS_VISIBLE, 0, 0, 100, 20);
    struct Case {
        const char* name;
        HWND window;
        HWND child;
        bool changeSize;
        bool childWaiting;
        bool drawnAgain;
    };
    for (const Case& step : {Case{"clipped, same size", control_, inner_, false, false, false},
                             Case{"not clipped", unclipped, itsChild, false, false, true},
                             Case{"size changed", control_, inner_, true, false, true},
                             Case{"child waiting", control_, inner_, false, true, true}}) {
        SCOPED_TRACE(step.name);
        ShowScrollBar(step.window, SB_VERT, TRUE);
        UpdateWindow(top_);
        ASSERT_FALSE(Waiting(step.child));
        if (step.childWaiting) {
            InvalidateRect(step.child, nullptr, TRUE);
        }
        {
            const OutOfSight unseen(step.window);
            if (step.changeSize) {
                ShowScrollBar(step.window, SB_VERT, FALSE);
            }
        }
        EXPECT_TRUE(Waiting(step.window));
        EXPECT_EQ(Waiting(step.child), step.drawnAgain);
    }
}

TEST_F(OutOfSightTest, AHiddenWindowStaysHiddenWithNothingToDraw) {
    ShowWindow(control_, SW_HIDE);
    UpdateWindow(top_);
    frames_ = 0;
    { const OutOfSight unseen(control_); }
    EXPECT_EQ(GetWindowLongPtrW(control_, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_FALSE(Waiting(control_));
    EXPECT_FALSE(Waiting(top_));
    UpdateWindow(top_);
    EXPECT_EQ(frames_, 0);
}

}  // namespace
}  // namespace konnexa::testing

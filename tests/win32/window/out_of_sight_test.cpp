// A window kept out of sight while a control changes: meanwhile nothing of it is drawn, and
// afterwards it is shown again and drawn whole, frame included (or, where only the vertical
// scroll bar can have changed, that bar alone), and its children where they may have lost
// something; a window that was not shown stays as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "win32/out_of_sight.h"

namespace konnexa::testing {
namespace {

constexpr wchar_t kClassName[] = L"KonnexaOutOfSightTest";
constexpr COLORREF kMark = RGB(255, 0, 255);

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

    // The colours along the middle of a window's vertical scroll bar, as the screen shows them.
    static std::vector<COLORREF> ScrollBarPixels(HWND window) {
        SCROLLBARINFO bar{};
        bar.cbSize = sizeof bar;
        GetScrollBarInfo(window, OBJID_VSCROLL, &bar);
        RECT frame{};
        GetWindowRect(window, &frame);
        const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2 - frame.left;
        std::vector<COLORREF> pixels;
        HDC context = GetWindowDC(window);
        for (int y = bar.rcScrollBar.top - frame.top; y < bar.rcScrollBar.bottom - frame.top; ++y) {
            pixels.push_back(GetPixel(context, x, y));
        }
        ReleaseDC(window, context);
        return pixels;
    }

    static SCROLLBARINFO ThumbOf(HWND window) {
        SCROLLBARINFO bar{};
        bar.cbSize = sizeof bar;
        GetScrollBarInfo(window, OBJID_VSCROLL, &bar);
        return bar;
    }

    // Paints the vertical scroll bar over in kMark, to see whether it is drawn again.
    static void MarkScrollBar(HWND window) {
        const SCROLLBARINFO bar = ThumbOf(window);
        RECT frame{};
        GetWindowRect(window, &frame);
        RECT place = bar.rcScrollBar;
        OffsetRect(&place, -frame.left, -frame.top);
        HDC context = GetWindowDC(window);
        HBRUSH brush = CreateSolidBrush(kMark);
        FillRect(context, &place, brush);
        DeleteObject(brush);
        ReleaseDC(window, context);
    }

    static void SetScroll(HWND window, int maximum, int position) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMax = maximum;
        info.nPage = 10;
        info.nPos = position;
        SetScrollInfo(window, SB_VERT, &info, TRUE);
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

// Children are drawn again where they may have lost something: whole when the window does not
// clip them, when they were waiting to be drawn or when they moved; only where they grew when
// they grew in place; not at all when they kept their place, whatever the window's own size.
TEST_F(OutOfSightTest, ChildrenAreDrawnAgainWhereTheyMayHaveLostSomething) {
    const HWND unclipped = Child(top_, WS_VISIBLE | WS_VSCROLL, 10, 220, 300, 60);
    const HWND itsChild = Child(unclipped, WS_VISIBLE, 0, 0, 100, 20);
    const RECT whole{0, 0, 100, 20};
    const RECT none{0, 0, 0, 0};
    struct Case {
        const char* name;
        HWND window;
        HWND child;
        bool childWaiting;
        bool hideScrollBar;  // the window's client area changes size
        RECT childAfter;     // in the window's client area
        RECT drawnAgain;     // in the child's, the part that waits to be drawn
    };
    for (const Case& step :
         {Case{"clipped, same place", control_, inner_, false, false, {0, 0, 100, 20}, none},
          Case{"not clipped", unclipped, itsChild, false, false, {0, 0, 100, 20}, whole},
          Case{"child waiting", control_, inner_, true, false, {0, 0, 100, 20}, whole},
          Case{"window's size changed", control_, inner_, false, true, {0, 0, 100, 20}, none},
          Case{"child grew", control_, inner_, false, false, {0, 0, 130, 20}, {100, 0, 130, 20}},
          Case{"child shrank", control_, inner_, false, false, {0, 0, 100, 20}, none},
          Case{"child moved", control_, inner_, false, false, {5, 0, 105, 20}, whole}}) {
        SCOPED_TRACE(step.name);
        ShowScrollBar(step.window, SB_VERT, TRUE);
        UpdateWindow(top_);
        ASSERT_FALSE(Waiting(step.child));
        if (step.childWaiting) {
            InvalidateRect(step.child, nullptr, TRUE);
        }
        {
            const OutOfSight unseen(step.window);
            if (step.hideScrollBar) {
                ShowScrollBar(step.window, SB_VERT, FALSE);
            }
            const RECT& place = step.childAfter;
            MoveWindow(step.child, place.left, place.top, place.right - place.left,
                       place.bottom - place.top, FALSE);
        }
        EXPECT_TRUE(Waiting(step.window));
        RECT waiting{};
        GetUpdateRect(step.child, &waiting, FALSE);
        EXPECT_TRUE(EqualRect(&waiting, &step.drawnAgain))
            << waiting.left << "," << waiting.top << "," << waiting.right << "," << waiting.bottom;
        ValidateRect(step.child, nullptr);
    }
}

// A new item count changes only the vertical scroll bar: that bar is drawn again at once, as a
// whole new frame would draw it, where its thumb moved, and the rest of the frame is left. A new
// size, or a window that was waiting to be drawn (its frame perhaps too), has its whole frame drawn
// again.
TEST_F(OutOfSightTest, WhereOnlyTheScrollBarChangesThatBarAloneIsDrawnAgain) {
    ShowScrollBar(control_, SB_VERT, TRUE);
    SetScroll(control_, 100, 0);
    UpdateWindow(top_);
    const std::vector<COLORREF> before = ScrollBarPixels(control_);
    frames_ = 0;
    {
        const OutOfSight unseen(control_, OutOfSight::Frame::VerticalScrollBar);
        SetScroll(control_, 30, 20);
    }
    const std::vector<COLORREF> drawn = ScrollBarPixels(control_);
    EXPECT_NE(drawn, before);
    EXPECT_TRUE(Waiting(control_));
    UpdateWindow(control_);
    EXPECT_EQ(frames_, 0);
    RedrawWindow(control_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(ScrollBarPixels(control_), drawn);

    // A long list's thumb keeps its least size at the top whatever the count: a new count that
    // leaves it there draws nothing; one that moves it draws the bar.
    SetScroll(control_, 100000, 0);
    UpdateWindow(top_);
    for (const auto& [maximum, position, drawnAgain] :
         {std::tuple{65000, 0, false}, std::tuple{65000, 30000, true}}) {
        SCOPED_TRACE(position);
        const SCROLLBARINFO thumbBefore = ThumbOf(control_);
        MarkScrollBar(control_);
        frames_ = 0;
        {
            const OutOfSight unseen(control_, OutOfSight::Frame::VerticalScrollBar);
            SetScroll(control_, maximum, position);
        }
        const SCROLLBARINFO thumbAfter = ThumbOf(control_);
        ASSERT_EQ(thumbAfter.xyThumbTop == thumbBefore.xyThumbTop, !drawnAgain);
        const std::vector<COLORREF> pixels = ScrollBarPixels(control_);
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kMark) == std::ssize(pixels),
                  !drawnAgain);
        UpdateWindow(control_);
        EXPECT_EQ(frames_, 0);
    }

    for (const bool sizeChanges : {true, false}) {
        SCOPED_TRACE(sizeChanges ? "size changed" : "waiting before");
        ShowScrollBar(control_, SB_VERT, TRUE);
        UpdateWindow(top_);
        if (!sizeChanges) {
            InvalidateRect(control_, nullptr, FALSE);
        }
        frames_ = 0;
        {
            const OutOfSight unseen(control_, OutOfSight::Frame::VerticalScrollBar);
            if (sizeChanges) {
                ShowScrollBar(control_, SB_VERT, FALSE);
            }
        }
        UpdateWindow(control_);
        EXPECT_EQ(frames_, 1);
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

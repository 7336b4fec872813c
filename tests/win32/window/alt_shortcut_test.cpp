// Alt+0 ... Alt+5 as a keyboard sends them: the key messages wait in the queue while the page's
// refresh lets waiting messages through, and the Alt key's release is the shortcut's, never the
// menu bar's.
#include <gtest/gtest.h>

#include <iterator>

#include "window_test_support.h"

namespace konnexa::testing {
namespace {

constexpr LPARAM kAltHeld = 1 << 29;
constexpr LPARAM kWasDown = 1 << 30;
constexpr LPARAM kGoingUp = static_cast<LPARAM>(1U << 31);
constexpr UINT kAltScanCode = 0x38;

LPARAM KeyData(UINT scanCode, LPARAM flags) {
    return 1 | static_cast<LPARAM>(scanCode << 16) | flags;
}

// Counts the menu bar's keyboard mode, which the system asks the window for when the Alt key
// is let go on its own; the menu loop itself is not entered.
class MenuKeyWatch {
public:
    explicit MenuKeyWatch(HWND window) : window_(window) {
        SetWindowSubclass(window_, &MenuKeyWatch::Proc, kId, reinterpret_cast<DWORD_PTR>(this));
    }
    ~MenuKeyWatch() { RemoveWindowSubclass(window_, &MenuKeyWatch::Proc, kId); }
    MenuKeyWatch(const MenuKeyWatch&) = delete;
    MenuKeyWatch& operator=(const MenuKeyWatch&) = delete;

    int entered = 0;

private:
    static constexpr UINT_PTR kId = 0x4B4D;

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) {
            ++reinterpret_cast<MenuKeyWatch*>(data)->entered;
            return 0;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    HWND window_;
};

class AltShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness.endpoints->PushTcp(Snapshot({Established(5, 40005)}));
        harness.endpoints->PushUdp(UdpEndpointSnapshot{});
        harness.Create();
        harness.ChoosePage(PageConnections);
    }

    // The keyboard's messages for Alt, the key and their release, all queued before the first
    // is handled, with Alt held in the keyboard state while they are; then handled as the
    // window's loop does.
    void Press(UINT key, bool altLetGoFirst) {
        HWND focus = harness.List(ShellList::Connections);
        const UINT keyScan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
        PostMessageW(focus, WM_SYSKEYDOWN, VK_MENU, KeyData(kAltScanCode, kAltHeld));
        PostMessageW(focus, WM_SYSKEYDOWN, key, KeyData(keyScan, kAltHeld));
        if (altLetGoFirst) {
            PostMessageW(focus, WM_SYSKEYUP, VK_MENU, KeyData(kAltScanCode, kWasDown | kGoingUp));
            PostMessageW(focus, WM_KEYUP, key, KeyData(keyScan, kWasDown | kGoingUp));
        } else {
            PostMessageW(focus, WM_SYSKEYUP, key, KeyData(keyScan, kAltHeld | kWasDown | kGoingUp));
            PostMessageW(focus, WM_SYSKEYUP, VK_MENU, KeyData(kAltScanCode, kWasDown | kGoingUp));
        }
        HandleWithAltHeld();
    }

    // Alt pressed and let go on its own, which opens the menu bar.
    void PressAlt() {
        HWND focus = harness.List(ShellList::Connections);
        PostMessageW(focus, WM_SYSKEYDOWN, VK_MENU, KeyData(kAltScanCode, kAltHeld));
        PostMessageW(focus, WM_SYSKEYUP, VK_MENU, KeyData(kAltScanCode, kWasDown | kGoingUp));
        HandleWithAltHeld();
    }

    void HandleWithAltHeld() {
        BYTE state[256] = {};
        GetKeyboardState(state);
        BYTE held[256];
        std::copy(std::begin(state), std::end(state), std::begin(held));
        held[VK_MENU] = 0x80;
        SetKeyboardState(held);
        PumpMessages(*harness.window);
        SetKeyboardState(state);
    }

    WindowHarness harness;
};

TEST_F(AltShortcutTest, AltDigitShowsItsPageAndLeavesTheMenuBarAlonePressAfterPress) {
    const struct {
        UINT key;
        int page;
    } shortcuts[] = {{'1', PageArp},    {'2', PageAddresses},  {'3', PageAdapters},
                     {'4', PageRoutes}, {'5', PageStatistics}, {'0', PageConnections}};
    const MenuKeyWatch watch(harness.window->Handle());
    for (const bool altLetGoFirst : {true, false}) {
        // Twice round: a press must not leave anything behind for the next one.
        for (int round = 0; round < 2; ++round) {
            for (const auto& shortcut : shortcuts) {
                SCOPED_TRACE(::testing::Message()
                             << "Alt+" << static_cast<char>(shortcut.key)
                             << (altLetGoFirst ? ", Alt let go first" : "") << ", round " << round);
                Press(shortcut.key, altLetGoFirst);
                EXPECT_EQ(Parts(*harness.window).VisiblePage(), shortcut.page);
                EXPECT_EQ(watch.entered, 0);
            }
        }
    }

    // Alt on its own still opens the menu bar, each time.
    PressAlt();
    EXPECT_EQ(watch.entered, 1);
    PressAlt();
    EXPECT_EQ(watch.entered, 2);
}

TEST_F(AltShortcutTest, AltOnItsOwnAfterAShortcutWhoseAltReleaseWentElsewhereOpensTheMenuBar) {
    const MenuKeyWatch watch(harness.window->Handle());
    // The shortcut's Alt key is let go while another program has the keyboard.
    HWND focus = harness.List(ShellList::Connections);
    const UINT keyScan = MapVirtualKeyW('2', MAPVK_VK_TO_VSC);
    PostMessageW(focus, WM_SYSKEYDOWN, VK_MENU, KeyData(kAltScanCode, kAltHeld));
    PostMessageW(focus, WM_SYSKEYDOWN, '2', KeyData(keyScan, kAltHeld));
    PostMessageW(focus, WM_SYSKEYUP, '2', KeyData(keyScan, kAltHeld | kWasDown | kGoingUp));
    HandleWithAltHeld();
    ASSERT_EQ(Parts(*harness.window).VisiblePage(), PageAddresses);

    PressAlt();
    EXPECT_EQ(watch.entered, 1);
}

}  // namespace
}  // namespace konnexa::testing

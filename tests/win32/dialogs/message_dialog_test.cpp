/*
 * Tests of the message dialog: its caption, buttons and focus, the width and height of its message
 * label, how keys and the close box map to results, the Help button, copying with Ctrl+C, the
 * countdown notice and modality to an owner. Because each dialog call blocks until the dialog
 * ends, every test queues a step with Then first; the step copies what it needs into captured
 * locals while the windows exist and then ends the dialog with a posted key. The expectations run
 * after the call has returned, on those copies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_driver.h"
#include "win32/dialogs/dialogs.h"

namespace konnexa::win32 {
namespace {

using test::ChildrenOfClass;
using test::PostKey;
using test::TextOf;
using test::Then;
using B = MessageButton;

// Used both as the message and in the expected text that Ctrl+C copies.
constexpr char kQuestion[] = "Soll die Verbindung wirklich getrennt werden?";

// Keeps the order of the windows, which is the order the expectations compare against.
std::vector<std::string> TextsOf(const std::vector<HWND>& windows) {
    std::vector<std::string> texts;
    for (HWND window : windows) {
        texts.push_back(TextOf(window));
    }
    return texts;
}

TEST(MessageDialog, ShowsTheCaptionMessageAndButtonsOfTheQuestion) {
    std::string caption;
    std::vector<std::string> statics;
    std::vector<std::string> buttons;
    std::string focused;
    LONG_PTR style = 0;
    // Everything is read inside the step, because the dialog's windows are destroyed once
    // MessageDialog returns.
    Then([&](HWND dialog) {
        caption = TextOf(dialog);
        statics = TextsOf(ChildrenOfClass(dialog, L"Static"));
        buttons = TextsOf(ChildrenOfClass(dialog, L"Button"));
        // At this point the focus is still where the dialog first put it, so its text names the
        // initially focused button.
        focused = TextOf(GetFocus());
        style = GetWindowLongPtrW(dialog, GWL_STYLE);
        // Ends the dialog; the result is not checked in this test.
        PostKey(dialog, VK_ESCAPE);
    });
    MessageDialog(nullptr, kQuestion, MessageKind::Confirmation, {B::Yes, B::No});

    EXPECT_EQ(caption, "Konnexa : Bitte bestätigen Sie");
    // Icon, message and the band without a caption.
    EXPECT_EQ(statics, (std::vector<std::string>{"", kQuestion, ""}));
    EXPECT_EQ(buttons, (std::vector<std::string>{"&Ja", "&Nein"}));
    EXPECT_EQ(focused, "&Ja");
    // Only a close box: no minimise or maximise button.
    EXPECT_NE(style & WS_SYSMENU, 0);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
}

// The height the message needs in the label's own font and width.
int NeededHeight(HWND label) {
    RECT area{};
    GetClientRect(label, &area);
    // The buffer keeps the terminator, so c_str() with -1 ends at the text's end.
    std::wstring shown(static_cast<std::size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
    GetWindowTextW(label, shown.data(), static_cast<int>(shown.size()));
    HDC context = GetDC(label);
    HGDIOBJ previous =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    DrawTextW(context, shown.c_str(), -1, &area,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(context, previous);
    ReleaseDC(label, context);
    return area.bottom - area.top;
}

TEST(MessageDialog, WrapsALongMessageAtAQuarterOfTheScreenAndShowsAllOfIt) {
    std::string message;
    // Forty items such as "Verbindung\t7 " make a message of about 550 characters with tabs, far
    // too wide for one line.
    for (int i = 0; i < 40; ++i) {
        message += "Verbindung\t" + std::to_string(i) + " ";
    }
    RECT label{};
    int needed = 0;
    int lineHeight = 0;
    Then([&](HWND dialog) {
        // The second Static child is the message label; the first is the icon.
        HWND text = ChildrenOfClass(dialog, L"Static").at(1);
        GetClientRect(text, &label);
        needed = NeededHeight(text);
        TEXTMETRICW metrics{};
        HDC context = GetDC(text);
        HGDIOBJ previous =
            SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
        GetTextMetricsW(context, &metrics);
        SelectObject(context, previous);
        ReleaseDC(text, context);
        lineHeight = metrics.tmHeight;
        PostKey(dialog, VK_RETURN);
    });
    ShowWarning(nullptr, message);

    // The integer division comes first: on a 1920 pixel wide screen 1920 / 16 * 4 gives 480, a
    // quarter rounded down to a multiple of 4. The client rectangle starts at 0, so right is the
    // label's width.
    EXPECT_LE(label.right, GetSystemMetrics(SM_CXSCREEN) / 16 * 4);
    // Three lines or more show that the message was wrapped rather than clipped to one line.
    EXPECT_GE(label.bottom, 3 * lineHeight);
    // The label's height holds all the wrapped text, so none of it is cut off.
    EXPECT_LE(needed, label.bottom);
}

TEST(MessageDialog, AShortMessageGetsTheWidthOfItsCaption) {
    RECT label{};
    Then([&](HWND dialog) {
        GetClientRect(ChildrenOfClass(dialog, L"Static").at(1), &label);
        PostKey(dialog, VK_RETURN);
    });
    ShowWarning(nullptr, "Aus");
    // The label is as wide as "Konnexa : Warnung !" needs, far more than "Aus".
    HDC context = GetDC(nullptr);
    SIZE word{};
    GetTextExtentPoint32W(context, L"Aus", 3, &word);
    ReleaseDC(nullptr, context);
    EXPECT_GT(label.right, 3 * word.cx);
}

// One row of the key table: the buttons shown, the keys posted in order and the result
// MessageDialog must return. The name becomes the test's name suffix, so it may hold only letters,
// digits and underscores.
struct KeyCase {
    const char* name;
    MessageButtons buttons;
    std::vector<UINT> keys;  // VK_CLEAR stands for the close box
    int result;
};

class MessageDialogKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(MessageDialogKeys, EndTheDialogWithTheirButtonsResult) {
    const KeyCase& testCase = GetParam();
    // All keys of a case are posted in one step, so they reach the dialog one after another
    // without a step in between.
    Then([&](HWND dialog) {
        for (const UINT key : testCase.keys) {
            if (key == VK_CLEAR) {
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            } else {
                PostKey(dialog, key);
            }
        }
    });
    EXPECT_EQ(MessageDialog(nullptr, "Text", MessageKind::Warning, testCase.buttons),
              testCase.result);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MessageDialogKeys,
    testing::Values(KeyCase{"EnterPressesYes", {B::Yes, B::No}, {VK_RETURN}, ResultYes},
                    KeyCase{"EscapePressesNo", {B::Yes, B::No}, {VK_ESCAPE}, ResultNo},
                    KeyCase{"CloseBoxCancels", {B::Yes, B::No}, {VK_CLEAR}, ResultCancel},
                    KeyCase{"EnterPressesOk", {B::OK, B::Cancel}, {VK_RETURN}, ResultOk},
                    KeyCase{"EscapePressesCancel", {B::OK, B::Cancel}, {VK_ESCAPE}, ResultCancel},
                    // Retry would be the default but is not shown: the focus is on Cancel.
                    KeyCase{"OnlyCancelTakesEnter", {B::Cancel}, {VK_RETURN}, ResultCancel},
                    KeyCase{"OnlyCancelTakesEscape", {B::Cancel}, {VK_ESCAPE}, ResultCancel},
                    // Escape presses OK, the cancel button of this set, which is not shown.
                    KeyCase{"EscapeWithoutCancelButtonDoesNothing",
                            {B::Retry, B::Ignore},
                            {VK_ESCAPE, VK_CLEAR},
                            ResultCancel},
                    KeyCase{"TabThenEnterPressesTheNextButton",
                            {B::Yes, B::No, B::Cancel},
                            {VK_TAB, VK_RETURN},
                            ResultNo}),
    [](const testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

TEST(MessageDialog, TheHelpButtonLeavesTheDialogOpen) {
    bool openAfterHelp = false;
    Then([&](HWND dialog) {
        const std::vector<HWND> buttons = ChildrenOfClass(dialog, L"Button");
        // An ASSERT here returns only from the lambda; no key is posted, and the deadline timer
        // closes the dialog after 30 seconds.
        ASSERT_EQ(TextOf(buttons.back()), "Hilfe");
        SendMessageW(buttons.back(), BM_CLICK, 0, 0);
        // The dialog handle is copied into the inner step, because the outer step's parameter is
        // gone when the inner one runs; an equal handle proves the same dialog is still shown.
        Then([&, dialog](HWND stillShown) {
            openAfterHelp = stillShown == dialog;
            // The click moved the focus to Help; Escape presses OK, the cancel button here.
            PostKey(stillShown, VK_ESCAPE);
        });
    });
    EXPECT_EQ(MessageDialog(nullptr, "Text", MessageKind::Information, {B::OK, B::Help}), ResultOk);
    EXPECT_TRUE(openAfterHelp);
}

// The clipboard is set to a known text first, so a Ctrl+Shift+C that copied anything would be
// seen. Three chained steps follow: Ctrl+Shift+C, then a check and a plain Ctrl+C, then a read of
// the clipboard and Escape. Each step runs only after the keys posted by the one before it have
// been handled.
TEST(MessageDialog, CtrlCCopiesTheDialogAsTextWithCrLfLines) {
    const std::string line = "___________________________\r\n";
    std::string copied;
    std::string afterCtrlShiftC;
    test::SetClipboardText(L"vorher");
    Then([&](HWND dialog) {
        test::HoldModifiers(true, true);
        PostKey(dialog, 'C');
        Then([&](HWND sameDialog) {
            afterCtrlShiftC = test::ClipboardText();
            test::HoldModifiers(true, false);
            PostKey(sameDialog, 'C');
            Then([&](HWND last) {
                // The modifiers are let go before Escape is posted, so Escape is not seen with
                // Ctrl held.
                test::HoldModifiers(false, false);
                copied = test::ClipboardText();
                PostKey(last, VK_ESCAPE);
            });
        });
    });
    EXPECT_EQ(MessageDialog(nullptr, kQuestion, MessageKind::Confirmation, {B::Yes, B::No}),
              ResultNo);
    EXPECT_EQ(afterCtrlShiftC, "vorher");
    // Rule line, caption, rule, message, rule, the button labels without their "&" each followed
    // by three spaces, and a closing rule, every line ended by CR LF.
    EXPECT_EQ(copied, line + "Konnexa : Bitte bestätigen Sie\r\n" + line + kQuestion + "\r\n" +
                          line + "Ja   Nein   \r\n" + line);
}

TEST(MessageDialog, WaitingNoticeCountsDownTenSecondsAndCannotBeClosed) {
    std::vector<std::string> bandTexts;
    bool survivedClose = false;
    LONG_PTR style = 0;
    Then([&](HWND dialog) {
        style = GetWindowLongPtrW(dialog, GWL_STYLE);
        // The close request is sent, not posted, so it has been handled when the visibility is
        // checked; a visible dialog afterwards means it was ignored.
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        survivedClose = IsWindowVisible(dialog) != FALSE;
        HWND band = ChildrenOfClass(dialog, L"Static").back();
        bandTexts.push_back(TextOf(band));
        // The seconds, as the dialog's timer would tick them.
        for (int second = 1; second <= 9; ++second) {
            SendMessageW(dialog, WM_TIMER, 1, 0);
            bandTexts.push_back(TextOf(band));
        }
        // A tenth tick after the nine that count down from 9 to 1 ends the dialog with ResultOk.
        SendMessageW(dialog, WM_TIMER, 1, 0);
    });
    EXPECT_EQ(
        ExecuteMessageDialog(nullptr, "Bitte warten", MessageKind::Notice, MessageButtons{}, 3),
        ResultOk);
    EXPECT_TRUE(survivedClose);
    EXPECT_EQ(style & WS_SYSMENU, 0);
    // The band shows the message, two spaces and the seconds left, with no number before the first
    // tick.
    EXPECT_EQ(bandTexts,
              (std::vector<std::string>{"Bitte warten  ", "Bitte warten  9", "Bitte warten  8",
                                        "Bitte warten  7", "Bitte warten  6", "Bitte warten  5",
                                        "Bitte warten  4", "Bitte warten  3", "Bitte warten  2",
                                        "Bitte warten  1"}));
}

// No step is queued, so nothing but the dialog's own timer can end it.
TEST(MessageDialog, CountdownEndsADialogWithButtonsWithOk) {
    // Nothing is pressed: the dialog's own timer ends it after one second.
    const DWORD start = GetTickCount();
    EXPECT_EQ(
        ExecuteMessageDialog(nullptr, "Gleich vorbei", MessageKind::Warning, {B::Yes, B::No}, 1),
        ResultOk);
    // The unsigned difference stays right even across a wrap of the tick counter; 900 rather than
    // 1000 ms allows for the coarse resolution of the tick count and timers.
    EXPECT_GE(GetTickCount() - start, 900U);
}

TEST(MessageDialog, IsModalToItsOwner) {
    // The owner is placed at -3000, -3000 so that it exists and is visible without being on the
    // screen.
    HWND owner = CreateWindowExW(0, L"STATIC", L"Besitzer", WS_POPUP | WS_VISIBLE, -3000, -3000,
                                 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    bool ownerEnabledMeanwhile = true;
    HWND ownerOfDialog = nullptr;
    Then([&](HWND dialog) {
        ownerEnabledMeanwhile = IsWindowEnabled(owner) != FALSE;
        ownerOfDialog = GetWindow(dialog, GW_OWNER);
        PostKey(dialog, VK_RETURN);
    });
    EXPECT_EQ(ShowWarning(owner, "Achtung"), ResultOk);
    EXPECT_FALSE(ownerEnabledMeanwhile);
    EXPECT_EQ(ownerOfDialog, owner);
    // After the dialog has ended, its owner is enabled again.
    EXPECT_NE(IsWindowEnabled(owner), FALSE);
    DestroyWindow(owner);
}

}  // namespace
}  // namespace konnexa::win32

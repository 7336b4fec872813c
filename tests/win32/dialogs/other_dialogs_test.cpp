/*
 * Tests of the shortcut list, the about box, the error display, the save dialog's filter
 * conversion and the save-file dialog. Dialog tests queue a step with Then before the blocking
 * call; the step reads the controls into captured locals and ends the dialog. ErrorDisplayText and
 * SaveDialogFilter are checked directly without a window. The SaveDialog fixture gives each test
 * an empty temporary folder, named after the process id, and removes it afterwards.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "platform/windows/wide_text.h"
#include "shortcut_rows.h"
#include "texts/dialogs.h"
#include "win32/dialogs/dialogs.h"

namespace konnexa::win32 {
namespace {

using test::ChildrenOfClass;
using test::PostKey;
using test::TextOf;
using test::Then;

// The zeroed 256-character buffer yields an empty string when nothing is copied; longer cell texts
// are cut at 255 characters.
std::string ListText(HWND list, int row, int column) {
    wchar_t text[256] = {};
    ListView_GetItemText(list, row, column, text, 256);
    return Utf8FromWide(text);
}

TEST(ShortcutList, ShowsTheRowsWithTheFirstSelectedAndItsLongHintInTheHeader) {
    const std::vector<ShortcutRow> rows = test::MainWindowShortcutRows();
    std::string caption;
    std::vector<ShortcutRow> shown;
    std::vector<std::string> columns;
    int selected = -1;
    std::string header;
    std::string headerOfStrgK = "nicht gelesen";
    std::string headerWithoutSelection = "nicht gelesen";
    // The step reads the rows, the column titles and the first selection, then selects the Strg+K
    // row and clears all selections, reading the hint label after each change.
    Then([&](HWND dialog) {
        caption = TextOf(dialog);
        HWND list = ChildrenOfClass(dialog, WC_LISTVIEWW).at(0);
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            // Only keys and function are compared, so the third member is left empty.
            shown.push_back({ListText(list, row, 0), ListText(list, row, 1), {}});
        }
        HWND headerControl = ListView_GetHeader(list);
        for (int column = 0; column < Header_GetItemCount(headerControl); ++column) {
            wchar_t title[64] = {};
            HDITEMW item{};
            item.mask = HDI_TEXT;
            item.pszText = title;
            item.cchTextMax = 64;
            Header_GetItem(headerControl, column, &item);
            columns.push_back(Utf8FromWide(title));
        }
        // Starting at -1 searches from the first row; -1 comes back when no row is selected.
        selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
        HWND label = ChildrenOfClass(dialog, L"Static").at(1);
        header = TextOf(label);
        const auto strgK = std::find_if(
            rows.begin(), rows.end(), [](const ShortcutRow& row) { return row.keys == "Strg+K"; });
        // The row's index in rows is used as its list index, since the list shows the rows in that
        // order, as the expectations check.
        ListView_SetItemState(list, static_cast<int>(strgK - rows.begin()),
                              LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        headerOfStrgK = TextOf(label);
        // Item -1 applies the state change to every row, clearing the selection.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        headerWithoutSelection = TextOf(label);
        PostKey(dialog, VK_ESCAPE);
    });
    ShowShortcutRows(nullptr, rows);

    EXPECT_EQ(caption, "   Tastaturbelegung");
    EXPECT_EQ(columns, (std::vector<std::string>{"Tasten", "Funktion"}));
    ASSERT_EQ(shown.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(shown[i].keys, rows[i].keys) << i;
        EXPECT_EQ(shown[i].function, rows[i].function) << i;
    }
    EXPECT_EQ(selected, 0);
    // The hint label shows the selected row's hint; the Strg+K row and an empty selection both
    // leave it empty.
    EXPECT_EQ(header, "Verbindungs Tabelle");
    EXPECT_EQ(headerOfStrgK, "");
    EXPECT_EQ(headerWithoutSelection, "");
}

TEST(ShortcutList, EscapeAndTheCloseBoxCloseIt) {
    const std::vector<ShortcutRow> rows = test::MainWindowShortcutRows();
    // The same dialog is shown twice, ended once by Escape and once by the close box; sawDialog is
    // reset each round and proves that the step ran.
    for (const bool closeBox : {false, true}) {
        bool sawDialog = false;
        Then([&](HWND dialog) {
            sawDialog = true;
            if (closeBox) {
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            } else {
                PostKey(dialog, VK_ESCAPE);
            }
        });
        ShowShortcutRows(nullptr, rows);
        EXPECT_TRUE(sawDialog) << closeBox;
    }
}

constexpr char kCaption[] = "Konnexa Version 1.0.0.0 - Verbindungen und Netzwerktabellen im Blick";

TEST(AboutBox, ShowsTheCaptionInTitleAndNameLineWithTheGreetingAndButtons) {
    std::string title;
    std::vector<std::string> statics;
    std::vector<std::string> buttons;
    std::string focused;
    Then([&](HWND dialog) {
        title = TextOf(dialog);
        for (HWND child : ChildrenOfClass(dialog, L"Static")) {
            statics.push_back(TextOf(child));
        }
        for (HWND child : ChildrenOfClass(dialog, L"Button")) {
            buttons.push_back(TextOf(child));
        }
        focused = TextOf(GetFocus());
        PostKey(dialog, VK_RETURN);
    });
    const AboutBoxTexts texts{kCaption, texts::AboutGreeting("C:\\Programme\\Konnexa\\README.md"),
                              std::string(texts::kOpenDocumentation)};
    EXPECT_EQ(ShowAboutBox(nullptr, texts), kAboutOk);

    EXPECT_EQ(title, kCaption);
    // Panel, picture, name line and greeting.
    ASSERT_EQ(statics.size(), 4U);
    EXPECT_EQ(statics[2], kCaption);
    EXPECT_NE(statics[3].find("Konnexa zeigt"), std::string::npos);
    // Its lines as a static control breaks them.
    EXPECT_NE(statics[3].find("liegt unter\r\nC:\\Programme\\Konnexa\\README.md"),
              std::string::npos);
    EXPECT_EQ(buttons, (std::vector<std::string>{"ok", "Dokumentation öffnen"}));
    EXPECT_EQ(focused, "ok");
}

// Each action is queued by Then before ShowAboutBox is called: Enter on ok and Escape give
// kAboutOk, pressing the documentation button gives kAboutDocumentation, and the close box gives
// kAboutClosed.
TEST(AboutBox, ResultsOfItsKeysButtonsAndCloseBox) {
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        int result;
    };
    const std::vector<Case> cases = {
        {"Enter on ok", [](HWND dialog) { PostKey(dialog, VK_RETURN); }, kAboutOk},
        {"Escape", [](HWND dialog) { PostKey(dialog, VK_ESCAPE); }, kAboutOk},
        {"Enter on the documentation button",
         [](HWND dialog) {
             // SetFocus acts at once, so the Enter posted next reaches the documentation button.
             SetFocus(ChildrenOfClass(dialog, L"Button").at(1));
             PostKey(dialog, VK_RETURN);
         },
         kAboutDocumentation},
        {"Tab then Enter",
         [](HWND dialog) {
             // Tab moves the focus from ok to the documentation button, which Enter then presses.
             PostKey(dialog, VK_TAB);
             PostKey(dialog, VK_RETURN);
         },
         kAboutDocumentation},
        {"close box", [](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); }, kAboutClosed},
    };
    for (const Case& testCase : cases) {
        Then(testCase.act);
        EXPECT_EQ(ShowAboutBox(nullptr, {kCaption, "Gruß", "Dokumentation öffnen"}),
                  testCase.result)
            << testCase.name;
    }
}

TEST(ErrorDisplay, AddsTheFinalFullStopWhereTheMessageLacksOne) {
    // A full stop is appended unless the message already ends with "." or "!": "?" still gets one,
    // and an empty message stays empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Zugriff verweigert", "Zugriff verweigert."},
        {"Zugriff verweigert.", "Zugriff verweigert."},
        {"Wirklich?", "Wirklich?."},
        {"Fertig!", "Fertig!"},
        {"Größe", "Größe."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(ErrorDisplayText(message), shown) << message;
    }
}

TEST(ErrorDisplay, ShowsTheMessageUnderTheApplicationTitle) {
    std::string title;
    std::vector<std::string> statics;
    Then([&](HWND dialog) {
        title = TextOf(dialog);
        for (HWND child : ChildrenOfClass(dialog, L"Static")) {
            statics.push_back(TextOf(child));
        }
        PostKey(dialog, VK_RETURN);
    });
    ShowErrorDisplay(nullptr, "Zugriff verweigert");
    EXPECT_EQ(title, "Konnexa");
    // The message is looked for among all Static texts, since their number is not checked here.
    EXPECT_NE(std::find(statics.begin(), statics.end(), "Zugriff verweigert."), statics.end());
}

TEST(SaveDialogFilter, TurnsTheQuestionsFilterIntoPairs) {
    using namespace std::string_literals;
    // Pairs separated by "|" become wide strings separated by NUL and ended by a double NUL; a
    // trailing "|" adds no pair. A lone description takes its patterns from the parentheses, with
    // a space becoming ";", or "*.*" when it has none, and an empty filter gives one NUL.
    const std::vector<std::pair<std::string, std::wstring>> cases = {
        {"Text Dokumente (*.txt)", L"Text Dokumente (*.txt)\0*.txt\0\0"s},
        {"Text Dokumente (*.txt)|*.txt|", L"Text Dokumente (*.txt)\0*.txt\0\0"s},
        {"Texte (*.txt)|*.txt|Alle (*.*)|*.*", L"Texte (*.txt)\0*.txt\0Alle (*.*)\0*.*\0\0"s},
        {"Protokolle (*.txt *.log)", L"Protokolle (*.txt *.log)\0*.txt;*.log\0\0"s},
        {"Alles", L"Alles\0*.*\0\0"s},
        {"", L"\0"s},
    };
    for (const auto& [filter, pairs] : cases) {
        EXPECT_EQ(SaveDialogFilter(filter), pairs) << filter;
    }
}

class SaveDialog : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps runs of the test program from sharing a folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("konnexa-save-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Title, filter, default extension, starting folder (the fixture's folder in UTF-8) and
    // proposed name.
    SaveFileQuestion Question() const {
        return {"Dateiname für Protokoll angeben", "Text Dokumente (*.txt)|*.txt|", ".txt",
                Utf8FromWide(folder_.wstring()), "Verbindungen.txt"};
    }

    // Types name into the dialog's name field and confirms it.
    static void TypeName(HWND dialog, const std::wstring& name) {
        // The field is a combo box in the newer layout and an edit field in the older one.
        HWND field = GetDlgItem(dialog, 0x47c);
        // The second id is tried only when the dialog has no child with the first one.
        if (field == nullptr) {
            field = GetDlgItem(dialog, 0x480);
        }
        SetWindowTextW(field, name.c_str());
        // The OK command is posted so the dialog takes the typed name as if its button had been
        // pressed.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }

    std::filesystem::path folder_;
};

TEST_F(SaveDialog, GivesTheChosenNameWithTheDefaultExtensionAndTheTitle) {
    std::string title;
    Then([&](HWND dialog) {
        title = TextOf(dialog);
        // The name has a non-ASCII letter and no extension, so the UTF-8 round trip and the
        // appended ".txt" are both checked.
        TypeName(dialog, L"Bericht über heute");
    });
    const std::optional<std::string> name = AskSaveFileName(nullptr, Question());
    EXPECT_EQ(title, "Dateiname für Protokoll angeben");
    ASSERT_TRUE(name.has_value());
    // Paths are compared rather than strings, so the check works on the parts of the path.
    EXPECT_EQ(std::filesystem::path(WideFromUtf8(*name)), folder_ / L"Bericht über heute.txt");
}

TEST_F(SaveDialog, CancelGivesNothing) {
    // Cancelling gives an empty optional.
    Then([](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(AskSaveFileName(nullptr, Question()).has_value());
}

TEST_F(SaveDialog, AsksBeforeAnExistingFileIsReplaced) {
    const std::filesystem::path existing = folder_ / L"alt.txt";
    {
        // An empty file is enough for the name to exist, which makes the dialog ask before
        // replacing it.
        std::FILE* file = _wfopen(existing.c_str(), L"w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    bool asked = false;
    Then([&](HWND dialog) {
        TypeName(dialog, L"alt.txt");
        // The next step receives the replace prompt, the visible and enabled dialog while the save
        // dialog waits on it; a handle other than the save dialog's shows that a prompt appeared.
        Then([&, dialog](HWND prompt) {
            asked = prompt != dialog;
            // "Yes" replaces the file.
            PostMessageW(prompt, WM_COMMAND, IDYES, 0);
        });
    });
    const std::optional<std::string> name = AskSaveFileName(nullptr, Question());
    EXPECT_TRUE(asked);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(std::filesystem::path(WideFromUtf8(*name)), existing);
}

}  // namespace
}  // namespace konnexa::win32

// The connection page's view as the shell keeps it for every window: the rows' colours, the
// change marks and their fade, the quick filter with its texts, the traffic columns, the sort
// marks and the options as the settings keep them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "monitor/report_list.h"
#include "shell/command_table.h"
#include "shell/connection_view.h"
#include "shell/row_colours.h"
#include "shell_harness.h"
#include "support/ini_file.h"

namespace konnexa {
namespace {

using testing::Established;
using testing::Listening;
using testing::ShellHarness;
using testing::Snapshot;
using testing::Utf8PathOf;

constexpr RgbColour kWhite{255, 255, 255};
constexpr int kSentColumn = 7;
constexpr int kReceivedColumn = 8;

TEST(RowColours, EachCellTakesTheColourOfWhatItShows) {
    const ChangeMark none{};
    const ChangeMark newFull{ChangeKind::New, 1.0};
    const ChangeMark changedFull{ChangeKind::StateChanged, 1.0};
    const ChangeMark newHalf{ChangeKind::New, 0.5};
    const ChangeMark spent{ChangeKind::New, 0.0};
    const struct {
        const char* what;
        CellLook look;
        std::optional<RgbColour> expected;
    } cases[] = {
        {"a plain row keeps the list's own", {false, false, none}, std::nullopt},
        {"a remote row is light blue", {true, false, none}, RgbColour{198, 211, 239}},
        {"the sorted column is shaded", {false, true, none}, RgbColour{240, 240, 240}},
        {"a remote row in the sorted column", {true, true, none}, RgbColour{183, 195, 221}},
        {"a new row is green", {false, false, newFull}, kNewRowColour},
        {"a new remote row is green too", {true, false, newFull}, kNewRowColour},
        {"a changed row is yellow", {true, false, changedFull}, kChangedRowColour},
        {"a new row in the sorted column", {false, true, newFull}, RgbColour{169, 215, 169}},
        {"halfway through its fade over the list's white",
         {false, false, newHalf},
         RgbColour{219, 244, 219}},
        {"halfway through its fade over light blue",
         {true, false, newHalf},
         RgbColour{190, 222, 211}},
        {"a spent mark shows the row's own", {true, false, spent}, kRemoteRowColour},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CellBackground(c.look, kWhite), c.expected) << c.what;
    }
    // A fading mark goes back to whatever the window paints its rows in.
    EXPECT_EQ(CellBackground({false, false, newHalf}, RgbColour{0, 0, 0}),
              (RgbColour{91, 116, 91}));
    // The marks differ from each other and from the remote rows' light blue.
    EXPECT_NE(kNewRowColour, kChangedRowColour);
    EXPECT_NE(kNewRowColour, kRemoteRowColour);
    EXPECT_NE(kChangedRowColour, kRemoteRowColour);
}

TEST(RowColours, MixingStaysWithinItsEnds) {
    EXPECT_EQ(MixedColour(kWhite, kNewRowColour, 0.0), kWhite);
    EXPECT_EQ(MixedColour(kWhite, kNewRowColour, 1.0), kNewRowColour);
    EXPECT_EQ(MixedColour(kWhite, kNewRowColour, 7.0), kNewRowColour);
    EXPECT_EQ(MixedColour(kWhite, kNewRowColour, -1.0), kWhite);
}

// The shell over a fake window, with a clock of the test's own.
class ConnectionViewTest : public ::testing::Test {
protected:
    void Create() {
        harness_.Create();
        Shell().Monitor().clock = [this] { return now_; };
        Shell().Commands().SetChecked(CommandId::ByName, false);  // numbers, no lookups
        Port().page = PageConnections;
    }
    void Refresh(std::vector<TcpEndpointRow> rows) {
        harness_.endpoints->PushTcp(Snapshot(std::move(rows)));
        ASSERT_TRUE(Shell().Execute(CommandId::Connections));
    }
    void WriteSettings(const std::string& content) {
        std::filesystem::create_directories(Utf8PathOf(harness_.SettingsFile()).parent_path());
        std::ofstream(Utf8PathOf(harness_.SettingsFile()), std::ios::binary) << content;
    }

    MainShell& Shell() { return *harness_.shell; }
    ConnectionView& Page() { return Shell().ConnectionPage(); }
    ReportList& List() { return Shell().List(ShellList::Connections); }
    testing::FakeWindowPort& Port() { return harness_.port; }
    int Noted(const std::string& call) const {
        return static_cast<int>(
            std::count(harness_.port.journal.begin(), harness_.port.journal.end(), call));
    }

    // The row of the list whose local port is port.
    const ReportRow& RowOfPort(std::uint16_t port) {
        for (std::size_t row = 0; row < List().Count(); ++row) {
            if (List().Text(row, kLocalPortColumn) == std::to_string(port)) {
                return List().Row(row);
            }
        }
        ADD_FAILURE() << "no row with local port " << port;
        return List().Row(0);
    }
    std::optional<RgbColour> Background(std::uint16_t port, int column = kLocalAddressColumn) {
        return Page().CellBackground(RowOfPort(port), column, kWhite);
    }

    ShellHarness harness_;
    std::int64_t now_ = 1000000;
};

TEST_F(ConnectionViewTest, NewAndChangedRowsAreMarkedAndFadeBackWhileTheTimerRuns) {
    Create();
    TcpEndpointRow closing = Established(2, 5001);
    closing.dwState = kTcpStateCloseWait;
    Refresh({Listening(22), Established(1, 5000), Established(2, 5001)});
    // Nothing of a first fill is news.
    EXPECT_EQ(Page().ChangesText(), "");
    EXPECT_FALSE(Page().MarksLive());
    EXPECT_EQ(Port().fadeTimerInterval, 0u);
    EXPECT_EQ(Background(5000), kRemoteRowColour);
    EXPECT_EQ(Background(22), std::nullopt);

    now_ += 1000;
    Refresh({Listening(22), Established(1, 5000), closing, Established(3, 5003)});
    EXPECT_EQ(Page().ChangesText(), "Letzte Aktualisierung: 1 neu, 0 weg, 1 geändert");
    EXPECT_EQ(Page().MarkOf(RowOfPort(5003)).kind, ChangeKind::New);
    EXPECT_EQ(Page().MarkOf(RowOfPort(5001)).kind, ChangeKind::StateChanged);
    EXPECT_EQ(Background(5003), kNewRowColour);
    EXPECT_EQ(Background(5001), kChangedRowColour);
    EXPECT_EQ(Background(5000), kRemoteRowColour);
    EXPECT_EQ(Background(22), std::nullopt);
    EXPECT_EQ(Port().fadeTimerInterval, kFadeStepMilliseconds);

    // Every tick draws the rows anew; halfway through the fade the colour lies between.
    Port().journal.clear();
    now_ += 4000;
    Shell().FadeTimerFired();
    EXPECT_EQ(Noted("ConnectionBackgroundsChanged"), 1);
    EXPECT_EQ(Noted("StopFadeTimer"), 0);
    const RgbColour half = *Background(5003);
    EXPECT_GT(half.green, kRemoteRowColour.green);
    EXPECT_LT(half.green, kNewRowColour.green);
    EXPECT_EQ(half, MixedColour(kRemoteRowColour, kNewRowColour, 0.5));

    // Once the marks are spent the last tick draws the rows without them and ends the fade.
    now_ += 1000;
    Shell().FadeTimerFired();
    EXPECT_EQ(Background(5003), kRemoteRowColour);
    EXPECT_EQ(Background(5001), kRemoteRowColour);
    EXPECT_EQ(Port().journal.back(), "StopFadeTimer");
    EXPECT_EQ(Port().fadeTimerInterval, 0u);

    // A row that goes counts as gone.
    now_ += 1000;
    Refresh({Listening(22), Established(1, 5000), closing});
    EXPECT_EQ(Page().ChangesText(), "Letzte Aktualisierung: 0 neu, 1 weg, 0 geändert");
}

// A step of the fade names the rows whose marks changed since the rows were last drawn, so
// that a window draws only those again.
TEST_F(ConnectionViewTest, EachStepOfTheFadeNamesTheRowsWhoseMarksChanged) {
    Create();
    Refresh({Established(1, 5000), Established(2, 5001)});
    EXPECT_FALSE(Page().MarkChangedSinceDrawn(RowOfPort(5000)));
    now_ += 1000;
    Refresh({Established(1, 5000), Established(2, 5001), Established(3, 5002)});
    // The refresh drew the rows with the new mark.
    EXPECT_FALSE(Page().MarkChangedSinceDrawn(RowOfPort(5002)));
    EXPECT_FALSE(Page().MarkChangedSinceDrawn(RowOfPort(5000)));

    // At full strength for most of its life: nothing to draw.
    now_ += 1000;
    Shell().FadeTimerFired();
    EXPECT_FALSE(Page().MarkChangedSinceDrawn(RowOfPort(5002)));
    // Fading, the marked row only; however late the tick comes.
    now_ += 2500;
    EXPECT_TRUE(Page().MarkChangedSinceDrawn(RowOfPort(5002)));
    EXPECT_FALSE(Page().MarkChangedSinceDrawn(RowOfPort(5000)));
    Shell().FadeTimerFired();
    EXPECT_FALSE(Page().MarkChangedSinceDrawn(RowOfPort(5002)));
    // Spent: drawn once more without it, then never again.
    now_ += 5000;
    EXPECT_TRUE(Page().MarkChangedSinceDrawn(RowOfPort(5002)));
    Shell().FadeTimerFired();
    EXPECT_FALSE(Page().MarkChangedSinceDrawn(RowOfPort(5002)));
    EXPECT_EQ(Port().fadeTimerInterval, 0u);

    // Switching highlighting changes the marked rows only.
    now_ += 1000;
    Refresh(
        {Established(1, 5000), Established(2, 5001), Established(3, 5002), Established(4, 5003)});
    Page().SetHighlightChanges(false);
    EXPECT_TRUE(Page().MarkChangedSinceDrawn(RowOfPort(5003)));
    EXPECT_FALSE(Page().MarkChangedSinceDrawn(RowOfPort(5002)));
}

TEST_F(ConnectionViewTest, HighlightingSwitchedOffShowsNoMarksAndStopsTheFade) {
    Create();
    Refresh({Established(1, 5000)});
    now_ += 1000;
    Refresh({Established(1, 5000), Established(2, 5001)});
    ASSERT_EQ(Background(5001), kNewRowColour);
    ASSERT_TRUE(Shell().Commands().Checked(CommandId::HighlightChanges));

    Port().journal.clear();
    EXPECT_TRUE(Shell().Execute(CommandId::HighlightChanges));
    EXPECT_FALSE(Page().HighlightChanges());
    EXPECT_EQ(Page().MarkOf(RowOfPort(5001)).kind, ChangeKind::None);
    EXPECT_EQ(Background(5001), kRemoteRowColour);
    EXPECT_FALSE(Page().MarksLive());
    EXPECT_EQ(Noted("StopFadeTimer"), 1);
    EXPECT_EQ(Noted("ConnectionBackgroundsChanged"), 1);

    // Switched on again while the mark lasts, it shows and fades again.
    EXPECT_TRUE(Shell().Execute(CommandId::HighlightChanges));
    EXPECT_EQ(Background(5001), kNewRowColour);
    EXPECT_EQ(Port().fadeTimerInterval, kFadeStepMilliseconds);
}

// The filter field's hint names the filter command's own key and the key that clears the field.
TEST(FilterFieldHint, NamesTheKeysThatReachAndClearTheField) {
    EXPECT_EQ(ShortcutText(CommandTable::DesignedShortcut(CommandId::Filter)), "Strg+F");
    EXPECT_EQ(FilterFieldHint(), "Zeigt nur Zeilen, die den Text enthalten (Strg+F, Esc leert)");
}

TEST_F(ConnectionViewTest, TheFilterNamesTheRowsThatContainItsTextInAnyColumn) {
    Create();
    std::vector<TcpEndpointRow> rows;
    for (std::uint16_t port = 5000; port < 5010; ++port) {
        rows.push_back(Established(static_cast<std::uint8_t>(1 + port % 2), port));
    }
    rows.push_back(Listening(22));
    Refresh(rows);
    ASSERT_EQ(List().Count(), 11u);
    EXPECT_FALSE(Page().Filtering());
    EXPECT_EQ(Page().ShownRows().size(), 11u);

    Port().journal.clear();
    Shell().FilterEdited("5003");
    EXPECT_EQ(Noted("ConnectionFilterChanged"), 1);
    Shell().FilterEdited("5003");  // the same text changes nothing
    EXPECT_EQ(Noted("ConnectionFilterChanged"), 1);
    std::vector<std::size_t> shown = Page().ShownRows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(List().Text(shown[0], kLocalPortColumn), "5003");

    // Any column, the case ignored, in the list's order; the list stays whole.
    Shell().FilterEdited("192.0.2.2");
    shown = Page().ShownRows();
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    for (const std::size_t row : shown) {
        EXPECT_EQ(List().Text(row, kRemoteAddressColumn), "192.0.2.2");
    }
    Shell().FilterEdited("abhören");
    shown = Page().ShownRows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(List().Text(shown[0], kLocalPortColumn), "22");
    EXPECT_TRUE(Page().RowShown(RowOfPort(22)));
    EXPECT_FALSE(Page().RowShown(RowOfPort(5000)));
    Shell().FilterEdited("nirgends");
    EXPECT_TRUE(Page().ShownRows().empty());
    EXPECT_EQ(List().Count(), 11u);

    // The filter stays across a refresh, and a new row that matches is shown.
    Shell().FilterEdited("5010");
    rows.push_back(Established(3, 5010));
    Refresh(rows);
    EXPECT_EQ(Page().ShownRows().size(), 1u);

    Shell().FilterEdited("");
    EXPECT_FALSE(Page().Filtering());
    EXPECT_EQ(Page().ShownRows().size(), 12u);
}

// Typing on looks again only at the rows shown before; what is shown must be what choosing
// anew over the whole list shows, also when the list changed between two keystrokes.
TEST_F(ConnectionViewTest, TypingOnShowsWhatChoosingAnewShows) {
    Create();
    std::vector<TcpEndpointRow> rows;
    for (std::uint16_t port = 5000; port < 5030; ++port) {
        rows.push_back(Established(static_cast<std::uint8_t>(1 + port % 3), port));
    }
    Refresh(rows);
    // The rows with the text in some column, found without the view.
    const auto rowsContaining = [this](std::string_view text) {
        std::vector<std::size_t> found;
        for (std::size_t row = 0; row < List().Count(); ++row) {
            for (int column = 0; column < static_cast<int>(List().ColumnCount()); ++column) {
                if (List().Text(row, column).find(text) != std::string_view::npos) {
                    found.push_back(row);
                    break;
                }
            }
        }
        return found;
    };
    const std::vector<std::vector<std::string>> typings = {
        {"5", "50", "501", "5012"},      // typed on
        {"501", "50", "5"},              // taken back
        {"502", "5021", "502", "5028"},  // taken back and typed otherwise
        // typed in front: "2" stands first in an address, "502" only further on in the row
        {"2", "02", "502", "5023"},
        {"0", "00", "5005", "50050"},             // the earlier text twice in the new one
        {"192.0.2.", "192.0.2.3", "192.0.2.3x"},  // down to nothing
    };
    for (const std::vector<std::string>& typing : typings) {
        for (const std::string& text : typing) {
            Shell().FilterEdited(text);
            EXPECT_EQ(Page().ShownRows(), rowsContaining(text)) << text;
        }
    }

    // A row that comes while "501" is shown, and rows that go: the next keystroke finds the
    // list as it is.
    Shell().FilterEdited("501");
    ASSERT_EQ(Page().ShownRows(), rowsContaining("501"));
    rows.erase(rows.begin(), rows.begin() + 12);  // 5000 to 5011 go
    rows.push_back(Established(3, 5019));
    rows.push_back(Established(2, 50190));
    Refresh(rows);
    Shell().FilterEdited("5019");
    const std::vector<std::size_t> shown = Page().ShownRows();
    EXPECT_EQ(shown, rowsContaining("5019"));
    EXPECT_EQ(shown.size(), 3u);  // 5019 to two hosts, and 50190

    // A cell that changes outside a refresh (a host name that arrives), before the next
    // keystroke and under the same text: both see the list as it is.
    const std::size_t named = shown.front();
    List().SetSubItem(named, kRemoteAddressColumn - 1, "Büro-5019.example");
    List().SetSubItem(shown.back(), kLocalPortColumn - 1, "6000");
    EXPECT_EQ(Page().ShownRows(), rowsContaining("5019"));
    Shell().FilterEdited("büro-5");
    EXPECT_EQ(Page().ShownRows(), std::vector<std::size_t>{named});
    Shell().FilterEdited("BÜRO-50");
    EXPECT_EQ(Page().ShownRows(), std::vector<std::size_t>{named});
}

// Folding every row's texts for the filter costs about a pass over the rows: the refresh does
// it while the filter field has the focus, so that the next keystroke answers at once, and
// leaves it to the next keystroke otherwise.
TEST_F(ConnectionViewTest, TheFilterIsPreparedWhileItsFieldHasTheFocus) {
    Create();
    std::vector<TcpEndpointRow> rows = {Established(1, 5000), Established(2, 5001)};
    Refresh(rows);
    EXPECT_FALSE(Page().FilterPrepared());

    Shell().FilterFieldEntered();
    EXPECT_TRUE(Page().FilterPrepared());
    rows.push_back(Established(3, 5002));
    Refresh(rows);
    EXPECT_TRUE(Page().FilterPrepared()) << "kept in step while the field has the focus";
    Shell().FilterEdited("5002");
    EXPECT_EQ(Page().ShownRows().size(), 1u);

    Shell().FilterFieldLeft();
    rows.push_back(Established(3, 5003));
    Refresh(rows);
    EXPECT_FALSE(Page().FilterPrepared()) << "no refresh pays for it while nobody types";
    EXPECT_EQ(Page().ShownRows().size(), 1u);
    EXPECT_FALSE(Page().FilterPrepared()) << "the same text again: one pass over the rows";
    Shell().FilterEdited("500");
    EXPECT_EQ(Page().ShownRows().size(), 4u);
    EXPECT_TRUE(Page().FilterPrepared()) << "a keystroke prepares it";
}

TEST(ConnectionViewTexts, TheRowCountNamesShownAndAllRows) {
    EXPECT_EQ(ConnectionView::RowCountText(2, 100000), "2 von 100000 Zeilen");
    EXPECT_EQ(ConnectionView::RowCountText(0, 0), "0 von 0 Zeilen");
}

TEST_F(ConnectionViewTest, SortMarksNameTheSortedColumnAndItsDirection) {
    Create();
    Refresh({Established(1, 5000), Established(2, 443), Listening(80)});
    SortMarks marks = Page().Marks();
    ASSERT_EQ(marks.headerImages.size(), 7u);
    EXPECT_EQ(marks.shadedColumn, -1);
    EXPECT_EQ(
        std::count(marks.headerImages.begin(), marks.headerImages.end(), ConnectionSort::kNoImage),
        7);

    Shell().HeaderClicked(kLocalPortColumn);
    marks = Page().Marks();
    EXPECT_EQ(marks.headerImages[kLocalPortColumn], ConnectionSort::kDescendingImage);
    EXPECT_EQ(marks.shadedColumn, kLocalPortColumn);
    EXPECT_EQ(Background(80, kLocalPortColumn), kShadedColumnColour);
    EXPECT_EQ(Background(80, kLocalAddressColumn), std::nullopt);
    Shell().HeaderClicked(kLocalPortColumn);
    EXPECT_EQ(Page().Marks().headerImages[kLocalPortColumn], ConnectionSort::kAscendingImage);

    Shell().HeaderClicked(kRemoteAddressColumn);
    marks = Page().Marks();
    EXPECT_EQ(marks.headerImages[kLocalPortColumn], ConnectionSort::kNoImage);
    EXPECT_EQ(marks.headerImages[kRemoteAddressColumn], ConnectionSort::kDescendingImage);
    EXPECT_EQ(marks.shadedColumn, kRemoteAddressColumn);
}

using testing::WithTraffic;

TEST_F(ConnectionViewTest, TrafficColumnsShowTheFiguresAndSortByThem) {
    Create();
    const std::vector<TcpEndpointRow> rows = {WithTraffic(Established(1, 5000), 1048576, 2000),
                                              WithTraffic(Established(2, 5001), 300, 4000000),
                                              Established(3, 5002)};
    Refresh(rows);
    EXPECT_TRUE(Page().ExtraColumns().empty());
    EXPECT_EQ(Page().ColumnCount(), 7);

    Port().journal.clear();
    now_ += 1000;
    harness_.endpoints->PushTcp(Snapshot(rows));
    EXPECT_TRUE(Shell().Execute(CommandId::TrafficColumns));
    // The window shows the columns and their sort marks before the refresh fills them.
    const auto columnsAt =
        std::find(Port().journal.begin(), Port().journal.end(), "ConnectionColumnsChanged");
    ASSERT_NE(columnsAt, Port().journal.end());
    EXPECT_NE(std::find(columnsAt, Port().journal.end(), "SortMarksChanged"), Port().journal.end());
    EXPECT_TRUE(harness_.endpoints->trafficWanted);
    const std::vector<ExtraColumnLayout> columns = Page().ExtraColumns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].caption, "Gesendet (Byte, Byte/s)");
    EXPECT_EQ(columns[1].caption, "Empfangen (Byte, Byte/s)");
    for (const ExtraColumnLayout& column : columns) {
        EXPECT_EQ(column.width, kDesignedTrafficColumnWidth);
        EXPECT_TRUE(column.alignRight);
    }
    EXPECT_EQ(Page().ColumnCount(), 9);
    EXPECT_EQ(Page().Marks().headerImages.size(), 9u);
    // The same figures in both refreshes: nothing went since.
    EXPECT_EQ(Page().ExtraCellText(RowOfPort(5000), 0), "1.048.576 (0/s)");
    EXPECT_EQ(Page().ExtraCellText(RowOfPort(5001), 1), "4.000.000 (0/s)");
    EXPECT_EQ(Page().ExtraCellText(RowOfPort(5002), 0), "");  // no figures
    EXPECT_EQ(Page().ExtraCellText(RowOfPort(5000), 2), "");  // no such column

    Shell().HeaderClicked(kReceivedColumn);  // descending
    EXPECT_EQ(List().Text(0, kLocalPortColumn), "5001");
    EXPECT_EQ(Page().Marks().headerImages[kReceivedColumn], ConnectionSort::kDescendingImage);
    EXPECT_EQ(Page().Marks().shadedColumn, kReceivedColumn);
    EXPECT_EQ(Background(5001, kReceivedColumn), ShadedColour(kRemoteRowColour));
    Shell().HeaderClicked(kSentColumn);
    EXPECT_EQ(List().Text(0, kLocalPortColumn), "5000");
    EXPECT_EQ(List().Text(2, kLocalPortColumn), "5002");  // no figures sort last descending

    // Hidden, they take their sort with them.
    EXPECT_TRUE(Shell().Execute(CommandId::TrafficColumns));
    EXPECT_TRUE(harness_.endpoints->trafficWanted) << "the usage counting needs them";
    EXPECT_EQ(Page().ColumnCount(), 7);
    EXPECT_EQ(Shell().Sorting().SortColumn(), -1);
    EXPECT_EQ(Page().Marks().headerImages.size(), 7u);
    EXPECT_EQ(Page().Marks().shadedColumn, -1);
    EXPECT_EQ(Page().ExtraCellText(RowOfPort(5000), 0), "");
}

TEST_F(ConnectionViewTest, TheOptionsComeFromTheSettingsAndGoBackThere) {
    WriteSettings(
        "[Verbindungen]\r\nHighlightChanges=0\r\nFilter=Labor\r\nShowTraffic=1\r\n"
        "TrafficColumns=155;0;\r\n");
    Create();
    EXPECT_FALSE(Page().HighlightChanges());
    EXPECT_FALSE(Shell().Commands().Checked(CommandId::HighlightChanges));
    EXPECT_EQ(Page().FilterText(), "Labor");
    EXPECT_TRUE(Page().TrafficShown());
    EXPECT_TRUE(Shell().Commands().Checked(CommandId::TrafficColumns));
    EXPECT_TRUE(harness_.endpoints->trafficWanted);
    EXPECT_EQ(Page().ExtraColumnWidth(0), 155);
    EXPECT_EQ(Page().ExtraColumnWidth(1), kDesignedTrafficColumnWidth);  // 0 keeps the designed
    EXPECT_EQ(Shell().Sorting().ColumnCount(), 9);

    // The window tells the widths the person chose; a width of 0 or less is no width.
    Page().SetExtraColumnWidth(1, 90);
    Page().SetExtraColumnWidth(0, 0);
    Shell().FilterEdited("8080");
    harness_.Destroy();
    const std::optional<IniFile> file = IniFile::Load(Utf8PathOf(harness_.SettingsFile()));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->Value("Verbindungen", "HighlightChanges"), "0");
    EXPECT_EQ(file->Value("Verbindungen", "Filter"), "8080");
    EXPECT_EQ(file->Value("Verbindungen", "ShowTraffic"), "1");
    EXPECT_EQ(file->Value("Verbindungen", "TrafficColumns"), "155;90;");

    // Settings as designed leave the page as it is without these options.
    ConnectionViewSettings designed;
    Create();
    Page().ApplySettings(designed);
    EXPECT_TRUE(Page().HighlightChanges());
    EXPECT_FALSE(Page().Filtering());
    EXPECT_FALSE(Page().TrafficShown());
    EXPECT_EQ(Shell().Sorting().ColumnCount(), 7);
    EXPECT_TRUE(Page().Settings().AsDesigned());
}

}  // namespace
}  // namespace konnexa

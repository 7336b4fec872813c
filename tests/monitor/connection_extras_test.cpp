// The connection list's extras over the fake platform: change marks with their fading, the
// quick filter's matching, and the traffic figures with their rates, texts and sort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor/connection_sort.h"
#include "monitor/connection_traffic.h"
#include "monitor/folded_rows.h"
#include "monitor/row_filter.h"
#include "monitor_test_support.h"
#include "support/fixed_collator.h"

namespace konnexa {
namespace {

using testing::kAny;
using testing::kEstab;
using testing::kLanHost;
using testing::kLoopback;
using testing::kWebHost;
using testing::MonitorFixture;
using testing::Tcp;
using testing::Udp;

using testing::WithTraffic;

// The monitor reads the test's now field as its clock, so a test moves time by adding to now
// before a Refresh. UDP rows are shown, starting from an empty UDP table.
class ConnectionExtrasTest : public ::testing::Test, protected MonitorFixture {
protected:
    ConnectionExtrasTest() {
        // Captures this, so each call reads now afresh; the mark times and traffic rates follow
        // whatever now holds at each Refresh.
        monitor.clock = [this] { return now; };
        monitor.switches.showUdp = true;
        source.udp = UdpEndpointSnapshot{};
    }

    // The index of the row whose local port is port.
    std::size_t IndexOfLocalPort(std::uint16_t port) const {
        // Searches by local port because the list's row order is not fixed. With no match it
        // records a failure and falls back to row 0, so the test still runs on.
        for (std::size_t row = 0; row < monitor.List().Count(); ++row) {
            if (Record(row).dwLocalPort == PortField(port)) {
                return row;
            }
        }
        ADD_FAILURE() << "no row with local port " << port;
        return 0;
    }
    const ConnectionItemData& ByLocalPort(std::uint16_t port) const {
        return Record(IndexOfLocalPort(port));
    }

    // Milliseconds, as the rate test shows: 1,048,576 bytes over 2000 give 524,288 per second.
    std::int64_t now = 100000;
};

TEST_F(ConnectionExtrasTest, TheFirstFillMarksNothing) {
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53)}, true};
    // State 2 is the listening state; the UDP row makes three rows in all, each new.
    Refresh({{Tcp(kEstab, kLoopback, 5000, kLoopback, 6000), Tcp(2, kAny, 22, kAny, 0)}, true});

    for (std::size_t row = 0; row < monitor.List().Count(); ++row) {
        EXPECT_EQ(Record(row).LastChange(), ChangeKind::None) << "row " << row;
        EXPECT_EQ(Record(row).MarkAt(now).kind, ChangeKind::None) << "row " << row;
    }
    // Nothing is live, even though every row was just added, because the first fill is not a
    // change.
    EXPECT_FALSE(monitor.ChangeMarksLive(now));
    EXPECT_FALSE(monitor.LatestChangeAt().has_value());
    const RefreshFigures figures = monitor.LastRefresh();
    EXPECT_TRUE(figures.firstFill);
    // The first fill still counts its two TCP rows and one UDP row as added.
    EXPECT_EQ(figures.added, 3u);
}

TEST_F(ConnectionExtrasTest, NewRowsAndChangedStatesAreMarkedWhenTheyHappen) {
    // Baseline: port 5000 in state 3, the listener on 22, and a connection on 7000.
    Refresh({{Tcp(3, kLoopback, 5000, kWebHost, 443), Tcp(2, kAny, 22, kAny, 0),
              Tcp(kEstab, kLoopback, 7000, kLanHost, 80)},
             true});
    now += 1000;
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53)}, true};
    // Now 5000 is established, 7000 is gone, and 9000 and UDP 53 are new.
    Refresh({{Tcp(kEstab, kLoopback, 5000, kWebHost, 443), Tcp(2, kAny, 22, kAny, 0),
              Tcp(kEstab, kLoopback, 9000, kLoopback, 9001)},
             true});

    EXPECT_EQ(ByLocalPort(5000).LastChange(), ChangeKind::StateChanged);
    // The change is stamped with the clock at the refresh that saw it, now + 1000 after the first
    // fill.
    EXPECT_EQ(ByLocalPort(5000).LastChangeAt(), now);
    EXPECT_EQ(ByLocalPort(22).LastChange(), ChangeKind::None);
    EXPECT_EQ(ByLocalPort(9000).LastChange(), ChangeKind::New);
    EXPECT_EQ(ByLocalPort(53).LastChange(), ChangeKind::New);
    EXPECT_EQ(monitor.LatestChangeAt(), now);

    const RefreshFigures figures = monitor.LastRefresh();
    EXPECT_FALSE(figures.firstFill);
    EXPECT_EQ(figures.added, 2u);    // TCP 9000 and UDP 53
    EXPECT_EQ(figures.removed, 1u);  // TCP 7000
    EXPECT_EQ(figures.stateChanges, 1u);
}

TEST_F(ConnectionExtrasTest, AMarkHoldsThenFadesAndEnds) {
    Refresh({{Tcp(2, kAny, 22, kAny, 0)}, true});
    const std::int64_t markedAt = now += 500;
    Refresh({{Tcp(2, kAny, 22, kAny, 0), Tcp(kEstab, kLoopback, 9000, kLoopback, 9001)}, true});
    const ConnectionItemData& added = ByLocalPort(9000);

    // With these values a mark keeps full strength up to age 3000, then fades in a straight line.
    // At 4000 the strength is (5000 - 4000) / 2000 = 0.5, at 4500 it is 0.25, and at 5000 the mark
    // ends.
    const ChangeMarkTiming timing{5000, 2000};
    struct Moment {
        std::int64_t age;
        ChangeKind kind;
        double strength;
    };
    const Moment moments[] = {
        {0, ChangeKind::New, 1.0},      {2999, ChangeKind::New, 1.0},
        {3000, ChangeKind::New, 1.0},   {4000, ChangeKind::New, 0.5},
        {4500, ChangeKind::New, 0.25},  {5000, ChangeKind::None, 0.0},
        {60000, ChangeKind::None, 0.0},
    };
    for (const Moment& moment : moments) {
        const ChangeMark mark = added.MarkAt(markedAt + moment.age, timing);
        EXPECT_EQ(mark.kind, moment.kind) << "age " << moment.age;
        EXPECT_DOUBLE_EQ(mark.strength, moment.strength) << "age " << moment.age;
        // ChangeMarksLive is true exactly while this row still carries a mark.
        EXPECT_EQ(monitor.ChangeMarksLive(markedAt + moment.age, timing),
                  moment.kind != ChangeKind::None)
            << "age " << moment.age;
    }
}

TEST_F(ConnectionExtrasTest, AStateChangeAfterANewRowMarksItAgainFromThen) {
    // The connection first appears at now + 100 in state 3, then becomes established 4000 later.
    Refresh({{Tcp(2, kAny, 22, kAny, 0)}, true});
    now += 100;
    Refresh({{Tcp(2, kAny, 22, kAny, 0), Tcp(3, kLoopback, 9000, kLoopback, 9001)}, true});
    now += 4000;
    Refresh({{Tcp(2, kAny, 22, kAny, 0), Tcp(kEstab, kLoopback, 9000, kLoopback, 9001)}, true});

    // Three seconds after the state change the mark shows StateChanged at full strength. The
    // change restarted the mark; the New mark from 4000 earlier would be older.
    const ChangeMark mark = ByLocalPort(9000).MarkAt(now + 3000);
    EXPECT_EQ(mark.kind, ChangeKind::StateChanged);
    EXPECT_DOUBLE_EQ(mark.strength, 1.0);
}

TEST_F(ConnectionExtrasTest, TrafficTakesTheSourcesFiguresAndItsRateSinceTheLastRefresh) {
    const TcpEndpointRow tcp = Tcp(kEstab, kLoopback, 5000, kLoopback, 6000);
    // WithTraffic attaches sent and received byte totals to the row.
    Refresh({{WithTraffic(tcp, 1000, 2000), Tcp(2, kAny, 22, kAny, 0)}, true});
    const ConnectionItemData& row = ByLocalPort(5000);
    EXPECT_TRUE(row.traffic.known);
    EXPECT_EQ(row.traffic.bytesSent, 1000u);
    EXPECT_EQ(row.traffic.bytesReceived, 2000u);
    // No rate on the first reading, since there is no earlier figure to take a difference from.
    EXPECT_FALSE(row.traffic.sentRate.has_value());

    now += 2000;
    // Sent grows by 1,049,576 - 1000 = 1,048,576 bytes in 2000 ms, which is 524,288 per second;
    // received does not change, giving 0.
    Refresh({{WithTraffic(tcp, 1049576, 2000), Tcp(2, kAny, 22, kAny, 0)}, true});
    // The reference taken before this refresh reads the new figures, so an unchanged row keeps its
    // item across refreshes.
    EXPECT_EQ(row.traffic.bytesSent, 1049576u);
    EXPECT_EQ(row.traffic.sentRate, 524288u);
    EXPECT_EQ(row.traffic.receivedRate, 0u);

    const ReportRow& listRow = monitor.List().Row(IndexOfLocalPort(5000));
    // Totals and rates are written with dots between groups of three digits, and the rate gets a
    // /s suffix.
    EXPECT_EQ(TrafficText(listRow, TrafficColumn::Sent), "1.049.576 (524.288/s)");
    EXPECT_EQ(TrafficText(listRow, TrafficColumn::Received), "2.000 (0/s)");

    // Without figures (the columns were hidden) the cells go blank.
    now += 1000;
    // The same row without traffic attached turns the figures unknown.
    Refresh({{tcp, Tcp(2, kAny, 22, kAny, 0)}, true});
    EXPECT_FALSE(row.traffic.known);
    EXPECT_EQ(TrafficText(listRow, TrafficColumn::Sent), "");
}

TEST_F(ConnectionExtrasTest, RowsWithoutFiguresHaveBlankTrafficCells) {
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53)}, true};
    Refresh({{Tcp(2, kAny, 22, kAny, 0)}, true});
    for (std::size_t row = 0; row < monitor.List().Count(); ++row) {
        for (const TrafficColumn column : {TrafficColumn::Sent, TrafficColumn::Received}) {
            EXPECT_EQ(TrafficText(monitor.List().Row(row), column), "") << "row " << row;
            // -1 is the sort value for a cell without figures, below any real count including
            // zero.
            EXPECT_EQ(TrafficSortValue(monitor.List().Row(row), column), -1) << "row " << row;
        }
    }
}

TEST_F(ConnectionExtrasTest, TrafficColumnsSortByTheirNumbersThroughTheListsSort) {
    source.udp = UdpEndpointSnapshot{{Udp(kAny, 53)}, true};
    Refresh({{WithTraffic(Tcp(kEstab, kLoopback, 5000, kLoopback, 6000), 900, 5),
              WithTraffic(Tcp(kEstab, kLoopback, 5001, kLoopback, 6000), 10000, 7),
              WithTraffic(Tcp(kEstab, kLoopback, 5002, kLoopback, 6000), 80, 6)},
             true});
    const FixedCollator collator;
    ConnectionSort sort(monitor.List(), collator);
    // The extra columns come after the built-in ones. The callback receives the extra column's
    // index from 0 and sorts by that traffic column.
    sort.SetExtraColumns(kTrafficColumnCount, [](ReportList& list, int extra, bool descending) {
        SortByTraffic(list, static_cast<TrafficColumn>(extra), descending);
    });
    // Seven built-in columns plus the traffic columns make nine.
    ASSERT_EQ(sort.ColumnCount(), 9);
    const auto localPorts = [this] {
        std::vector<std::string> ports;
        for (std::size_t row = 0; row < monitor.List().Count(); ++row) {
            ports.push_back(Cell(row, kLocalPortColumn));
        }
        return ports;
    };

    // Column 7 is the first extra column, bytes sent.
    sort.ListViewColumnClick(7);  // "Gesendet", descending first
    // Sent 10000, 900 and 80. The UDP row, whose port cell reads domain, has no figures and sorts
    // last.
    EXPECT_EQ(localPorts(), (std::vector<std::string>{"5001", "5000", "5002", "domain"}));
    EXPECT_EQ(sort.HeaderImage(7), ConnectionSort::kDescendingImage);
    EXPECT_EQ(sort.ShadedColumn(), 7);

    // A second click on the same column reverses the order, so the row without figures comes
    // first.
    sort.ListViewColumnClick(7);
    EXPECT_EQ(localPorts(), (std::vector<std::string>{"domain", "5002", "5000", "5001"}));

    // A new column starts descending again: received 7, 6, 5, then the UDP row.
    sort.ListViewColumnClick(8);  // "Empfangen"
    EXPECT_EQ(localPorts(), (std::vector<std::string>{"5001", "5002", "5000", "domain"}));

    // A refresh that adds a row sorts again by the traffic column.
    const std::size_t before = monitor.List().Count();
    // Port 5003 is added with the highest received count, 99.
    Refresh({{WithTraffic(Tcp(kEstab, kLoopback, 5000, kLoopback, 6000), 900, 5),
              WithTraffic(Tcp(kEstab, kLoopback, 5001, kLoopback, 6000), 10000, 7),
              WithTraffic(Tcp(kEstab, kLoopback, 5002, kLoopback, 6000), 80, 6),
              WithTraffic(Tcp(kEstab, kLoopback, 5003, kLoopback, 6000), 1, 99)},
             true});
    // AfterRefresh compares the earlier row count with the new one; the added row makes it sort
    // again.
    EXPECT_EQ(sort.AfterRefresh(before, false), ConnectionSort::RefreshOutcome::Resorted);
    // The list is still sorted by received, descending, so 99 puts 5003 first.
    EXPECT_EQ(localPorts().front(), "5003");

    // Hiding the columns leaves the list unsorted.
    sort.SetExtraColumns(0, {});
    // With no extra columns the traffic sort is dropped, so no column is sorted or shaded.
    EXPECT_EQ(sort.SortColumn(), -1);
    EXPECT_EQ(sort.ShadedColumn(), -1);
    EXPECT_EQ(sort.ColumnCount(), 7);
}

TEST(RowFilter, MatchesAnyColumnIgnoringCase) {
    // The caption is the first column, and subitem index i is the cell after it.
    ReportList list(ConnectionListColumns());
    const std::size_t row = list.Append();
    list.SetCaption(row, "TCP      3");
    list.SetSubItem(row, 0, "127.0.0.1");
    list.SetSubItem(row, 1, "8080");
    list.SetSubItem(row, 2, "Büro-PC.fritz.box");
    list.SetSubItem(row, 4, "ABHÖREN");
    list.SetSubItem(row, 5, "  412 /usr/bin/Ärger");

    struct Case {
        const char* text;
        bool matches;
    };
    // Empty text matches every row, and any part of one cell matches. Umlauts fold in both
    // directions, but a plain o does not stand in for an umlaut. A trailing blank fails because
    // the host name ends its cell.
    const Case cases[] = {
        {"", true},           {"tcp", true},         {"TCP      3", true},
        {"8080", true},       {"080", true},         {"808o", false},
        {"büro", true},       {"BÜRO", true},        {"abhören", true},
        {"ABHÖREN", true},    {"abhoren", false},    {"ärger", true},
        {"ÄRGER", true},      {"/usr/bin/", true},   {"udp", false},
        {"127.0.0.2", false}, {"fritz.box ", false}, {"ß", false},
    };
    for (const Case& c : cases) {
        RowFilter filter;
        filter.SetText(c.text);
        EXPECT_EQ(filter.Matches(list.Row(row)), c.matches) << '"' << c.text << '"';
        // Text returns the text exactly as set, not its folded form.
        EXPECT_EQ(filter.Text(), c.text);
    }
}

TEST(RowFilter, FoldsOnlyLettersThatHaveASmallForm) {
    // Only letters that have a lower-case form change; the sign and the sharp s stay as they are.
    EXPECT_EQ(FoldCase("ÄÖÜ ÀÞ AZ az ×ß 09"), "äöü àþ az az ×ß 09");
    // The multiplication sign stays; so does a continuation byte without its lead byte.
    EXPECT_FALSE(ContainsFolded("\xC3\x97", FoldCase("\xC3\xB7")));
    // An empty search text is found in any text, and a non-empty one is never found in an empty
    // text.
    EXPECT_TRUE(ContainsFolded("abc", ""));
    EXPECT_FALSE(ContainsFolded("", "a"));
}

TEST(RowFilter, FindsTheTextWhereverItStandsAndOnlyThere) {
    struct Case {
        std::string_view text;
        std::string_view typed;
        bool contains;
    };
    // The typed side is folded beforehand, but the text is passed as written, so ContainsFolded
    // must fold the text as it compares, as the capital umlaut case shows.
    const std::vector<Case> cases = {
        {"11.12.1.2.3", "1.2.3", true},  // after starts that fail
        {"192.0.2.15", "2.15", true},    // at the very end
        {"192.0.2.15", "2.155", false},  // longer than what is there
        {"::1", ":8", false},
        {"[::1]:631", "]:6", true},
        {"xÄB", "äb", true},  // a lead byte first, its capital in the text
        {"xäc", "äb", false},
        {"Firefox", "FOX", true},
        {"Firefox", "foxy", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContainsFolded(c.text, FoldCase(c.typed)), c.contains)
            << '"' << c.typed << "\" in \"" << c.text << '"';
    }
}

TEST(RowFilter, ALongerTextNarrowsTheFilterOfTheTextItContains) {
    // Narrows is true when the current folded text contains the given one. Rows matching the
    // longer text are then a subset of those that matched before.
    RowFilter filter;
    filter.SetText("Abc.1");
    EXPECT_TRUE(filter.Narrows(""));
    EXPECT_TRUE(filter.Narrows("ab"));
    EXPECT_TRUE(filter.Narrows("BC.1"));
    EXPECT_TRUE(filter.Narrows("abc.1"));
    EXPECT_FALSE(filter.Narrows("abd"));
    EXPECT_FALSE(filter.Narrows("abc.12"));
}

// The rows' folded texts find what the filter would let through, row by row.
TEST(FoldedRows, FindWhatTheFilterLetsThrough) {
    ReportList list(ConnectionListColumns());
    // Each row's first text is the caption and the rest are its cells; the last row is empty but
    // for its caption.
    const std::vector<std::vector<std::string>> rows = {
        {"TCP      3", "127.0.0.1", "8080", "Büro-PC.fritz.box", "", "ABHÖREN",
         "  412 /usr/bin/Ärger"},
        {"UDP", "10.0.0.5", "53", "*", "*", "", "1 systemd"},
        {"TCP", "93.0.1.2", "443", "93.0.1.200", "80", "VERBUNDEN", ""},
        {"TCP", "", "", "", "", "", ""},
    };
    for (const std::vector<std::string>& texts : rows) {
        const std::size_t row = list.Append();
        list.SetCaption(row, texts[0]);
        for (std::size_t column = 1; column < texts.size(); ++column) {
            list.SetSubItem(row, static_cast<int>(column - 1), texts[column]);
        }
    }
    // Build takes the folded texts of every row of the list.
    FoldedRows folded;
    folded.Build(list);
    ASSERT_EQ(folded.RowCount(), rows.size());
    // After Build the generation equals the list's rows generation.
    EXPECT_EQ(folded.Generation(), list.RowsGeneration());

    // Each text is checked against the row-by-row verdict of RowFilter::Matches.
    const char* const typed[] = {
        "tcp",
        "TCP      3",
        "8080",
        "büro",
        "BÜRO",
        "abhören",
        "ärger",
        "93.0.1",
        "93.0.1.2",
        "0.1.200",
        "443",
        "53",
        "*",
        "systemd",
        "d",
        "1",
        // never across two cells: "8080" ends one, "Büro" starts the next
        "8080büro",
        "tcp127",
        "nirgends",
        "ß",
    };
    const std::vector<std::size_t> all = {0, 1, 2, 3};
    const std::vector<std::size_t> some = {1, 2};
    // For each text, the expected rows come from RowFilter. Find, FindAmong over all rows, and
    // FindAmong over rows 1 and 2 alone must each agree with them.
    for (const char* text : typed) {
        RowFilter filter;
        filter.SetText(text);
        std::vector<std::size_t> expected;
        std::vector<std::size_t> expectedAmongSome;
        for (std::size_t row = 0; row < list.Count(); ++row) {
            if (filter.Matches(list.Row(row))) {
                expected.push_back(row);
                if (row == 1 || row == 2) {
                    expectedAmongSome.push_back(row);
                }
            }
        }
        const FoldedRows::Found found = folded.Find(filter.Folded());
        EXPECT_EQ(found.rows, expected) << '"' << text << '"';
        EXPECT_EQ(folded.FindAmong(all, {}, filter.Folded()).rows, expected) << '"' << text << '"';
        EXPECT_EQ(folded.FindAmong(some, {}, filter.Folded()).rows, expectedAmongSome)
            << '"' << text << '"';
        // Both tell the same first places, and searching from them finds the same again.
        const FoldedRows::Found again =
            folded.FindAmong(found.rows, found.firstAt, filter.Folded());
        EXPECT_EQ(again.rows, found.rows) << '"' << text << '"';
        EXPECT_EQ(again.firstAt, found.firstAt) << '"' << text << '"';
        EXPECT_EQ(folded.FindAmong(all, {}, filter.Folded()).firstAt, found.firstAt)
            << '"' << text << '"';
    }
    // An empty text finds every row of the list.
    EXPECT_EQ(folded.Find("").rows, all);

    // A zero byte would reach across cells; such a text is compared row by row instead.
    EXPECT_TRUE(FoldedRows::Searchable("8080"));
    // The explicit length 9 keeps the zero byte inside the view, where a plain C string would end.
    EXPECT_FALSE(FoldedRows::Searchable(std::string_view("8080\0büro", 9)));
}

TEST(FoldedRows, AnEmptyListHasNothingToFind) {
    ReportList list(ConnectionListColumns());
    FoldedRows folded;
    // Built stays false until Build runs, even when the list is empty.
    EXPECT_FALSE(folded.Built());
    folded.Build(list);
    EXPECT_TRUE(folded.Built());
    EXPECT_EQ(folded.RowCount(), 0u);
    EXPECT_TRUE(folded.Find("a").rows.empty());
    // With no rows, even the empty text finds nothing.
    EXPECT_TRUE(folded.Find("").rows.empty());
}

TEST(RowFilter, FoldsLongTextsAsShortOnes) {
    // Long plain texts are folded eight bytes at a time: every printable byte, those on both
    // sides of A and Z among them, at every place within eight.
    std::string plain;
    std::string expected;
    // Covers every printable ASCII byte; only A to Z change, each raised by the distance from A to
    // a.
    for (char byte = ' '; byte < 0x7F; ++byte) {
        plain.push_back(byte);
        expected.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A'))
                                                      : byte);
    }
    plain += "ÄÖÜ×";
    expected += "äöü×";
    // Prefixes of 0 to 7 bytes shift the text so that each byte lands at every offset within an
    // eight-byte step. The multibyte letters at the end must still fold after the fast part.
    for (std::size_t start = 0; start < 8; ++start) {
        EXPECT_EQ(FoldCase(std::string(start, 'Q') + plain), std::string(start, 'q') + expected)
            << start;
    }
}

}  // namespace
}  // namespace konnexa

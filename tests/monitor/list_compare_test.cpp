/*
 * Tests how report list columns are sorted. SortReportList orders whole rows by one column through
 * a collator, and ListViewCompare compares two rows in the same way. The fixture starts from the
 * connection columns and reads one column back after each sort, so every test states its expected
 * texts in row order. Ports, addresses, captions and state texts each get their own case. Other
 * tests cover stability, rows moving as a whole, keys being made once and lists already in order
 * being left alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/list_compare.h"
#include "sort_test_list.h"
#include "support/fixed_collator.h"

namespace konnexa {
namespace {

using testing::AppendRows;
using testing::ColumnTexts;
using testing::ConnectionColumns;
using Texts = std::vector<std::string>;

// Counts how the sort uses the collator, to show that keys are made once per sort.
class CountingCollator : public Collator {
public:
    // Counted so the test can show that the sort never falls back to comparing texts pair by pair.
    int Compare(std::string_view a, std::string_view b) const override {
        ++compareCalls;
        return inner.Compare(a, b);
    }
    // Each call adds its texts to keyedTexts, so one call over 500 rows leaves makeKeysCalls at 1
    // and keyedTexts at 500.
    std::unique_ptr<CollationKeys> MakeKeys(std::span<const std::string> texts) const override {
        ++makeKeysCalls;
        keyedTexts += texts.size();
        return inner.MakeKeys(texts);
    }

    FixedCollator inner;
    // The counters are mutable because the collator methods are const.
    mutable int compareCalls = 0;
    mutable int makeKeysCalls = 0;
    mutable std::size_t keyedTexts = 0;
};

class ListSortTest : public ::testing::Test {
protected:
    // column counts the caption as 0, as ColumnTexts does. SortReportList takes one less, so
    // column 0 sorts by the caption as -1 and column 2 sorts by sub-item 1.
    Texts Sorted(int column, bool descending) {
        SortReportList(list, column - 1, descending, collator);
        return ColumnTexts(list, column);
    }

    ReportList list = ConnectionColumns();
    FixedCollator collator;
};

TEST_F(ListSortTest, PortsSortAsNumbersWithServiceNamesAmongThem) {
    AppendRows(list, 2, {"http", "443", "65535", "80", "https", "8080"});
    // A four-letter name is padded like a four-digit number; digits come before letters.
    const Texts ascending = {"80", "443", "8080", "http", "65535", "https"};
    EXPECT_EQ(Sorted(2, false), ascending);
    EXPECT_EQ(Sorted(2, true), Texts(ascending.rbegin(), ascending.rend()));
    // Sorting ascending again after the descending sort gives back the first order exactly.
    EXPECT_EQ(Sorted(2, false), ascending);
}

TEST_F(ListSortTest, AddressesSortAsTextsAfterShortOnes) {
    AppendRows(list, 3,
               {"10.0.0.138", "9.1.1.1", "*:*", "10.0.0.14", "pc", "0.0.0.0", "Router.local"});
    // Only a part before a colon is padded, so whole addresses compare as texts: 10.x before
    // 9.x. "*:*" and names shorter than five characters lead with blanks.
    EXPECT_EQ(Sorted(3, false), (Texts{"*:*", "pc", "0.0.0.0", "10.0.0.138", "10.0.0.14", "9.1.1.1",
                                       "Router.local"}));
}

TEST_F(ListSortTest, CaptionsCompareAsTheyAreWithCaseIgnored) {
    // Captions are compared character by character with case ignored. "TCP" is a prefix of the
    // numbered captions, so it comes first. "tcp      7" has a blank where "TCP     12" has '1',
    // so 7 precedes 12. "UDP" and "udp" are equal and keep their input order.
    AppendRows(list, 0, {"UDP", "TCP     12", "udp", "TCP", "tcp      7"});
    // Padded like the other columns, "UDP" would come before the numbered captions.
    EXPECT_EQ(Sorted(0, false), (Texts{"TCP", "tcp      7", "TCP     12", "UDP", "udp"}));
}

TEST_F(ListSortTest, EqualKeysKeepTheirOrderBothWays) {
    AppendRows(list, 5, {"HERGESTELLT", "ABHÖREN", "hergestellt", "SCHLIESSEN", "Hergestellt"});
    // The three spellings of HERGESTELLT compare equal and keep their input order in both
    // directions, so the descending result is not the ascending one reversed.
    EXPECT_EQ(Sorted(5, false),
              (Texts{"ABHÖREN", "HERGESTELLT", "hergestellt", "Hergestellt", "SCHLIESSEN"}));
    EXPECT_EQ(Sorted(5, true),
              (Texts{"SCHLIESSEN", "HERGESTELLT", "hergestellt", "Hergestellt", "ABHÖREN"}));
}

TEST_F(ListSortTest, RowsTakeTheirRecordsAndOtherCellsAlong) {
    AppendRows(list, 2, {"443", "80"});
    // Row 1, holding 80, gets its own process text and image 4, so after the sort row 0 must carry
    // both.
    list.SetSubItem(0, 5, "1 /usr/sbin/a");
    list.SetSubItem(1, 5, "2 /usr/sbin/b");
    list.SetImageIndex(1, 4);
    SortReportList(list, 1, false, collator);
    EXPECT_EQ(ColumnTexts(list, 2), (Texts{"80", "443"}));
    EXPECT_EQ(ColumnTexts(list, 6), (Texts{"2 /usr/sbin/b", "1 /usr/sbin/a"}));
    EXPECT_EQ(list.Row(0).imageIndex, 4);
}

TEST_F(ListSortTest, KeysAreMadeOncePerSort) {
    // (i * 7919) % 65536 spreads ports out of order; for example, i = 9 gives 71271 - 65536 =
    // 5735. Because 7919 is odd, the 500 values all differ.
    for (int i = 0; i < 500; ++i) {
        const std::size_t row = list.Append();
        list.SetSubItem(row, 1, std::to_string((i * 7919) % 65536));
    }
    CountingCollator counting;
    SortReportList(list, 1, true, counting);
    // One MakeKeys call over all 500 texts and no Compare calls show that the rows are ordered by
    // the keys alone.
    EXPECT_EQ(counting.makeKeysCalls, 1);
    EXPECT_EQ(counting.keyedTexts, 500U);
    EXPECT_EQ(counting.compareCalls, 0);
    // Text column 2 is sub-item 1, the one sorted; descending means each number is at least the
    // one after it.
    for (std::size_t i = 1; i < list.Count(); ++i) {
        EXPECT_GE(std::stoi(std::string(list.Text(i - 1, 2))),
                  std::stoi(std::string(list.Text(i, 2))));
    }
}

TEST_F(ListSortTest, ListInOrderIsNotReordered) {
    struct OrderWatcher : ReportListObserver {
        // Counts reorder notifications; the descending sort below sends exactly one for the whole
        // new order.
        void OrderChanged(std::span<const std::size_t>) override { ++changes; }
        int changes = 0;
    } watcher;
    AppendRows(list, 2, {"22", "80", "443"});
    list.SetObserver(&watcher);
    // 22, 80 and 443 are already ascending, so the list is left as it is and no notification is
    // sent.
    SortReportList(list, 1, false, collator);
    EXPECT_EQ(watcher.changes, 0);
    SortReportList(list, 1, true, collator);
    EXPECT_EQ(watcher.changes, 1);
    // Detached because watcher is a local that goes out of scope before the fixture's list does.
    list.SetObserver(nullptr);
}

TEST(ListViewCompare, GivesMinusOneZeroOrOneAndReversesDescending) {
    FixedCollator collator;
    ReportRow low;
    low.caption = "TCP";
    low.subItems = {"10.0.0.1", "80"};
    ReportRow high;
    high.caption = "udp";
    high.subItems = {"9.0.0.1", "443"};
    const struct {
        int data;
        bool descending;
        const ReportRow& a;
        const ReportRow& b;
        int expected;
    } cases[] = {
        {-1, false, low, high, -1},
        {-1, true, low, high, 1},
        {-1, false, high, low, 1},
        {1, false, low, high, -1},
        {1, true, low, high, 1},
        {1, false, low, low, 0},
        {1, true, high, high, 0},
        {0, false, low, high, -1},
        {0, true, low, high, 1},
        // A sub-item the rows lack compares as an empty text.
        {5, false, low, high, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListViewCompare(c.a, c.b, c.data, c.descending, collator), c.expected)
            << "data " << c.data << (c.descending ? " descending" : " ascending");
    }
}

}  // namespace
}  // namespace konnexa

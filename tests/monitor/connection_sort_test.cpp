/*
 * Tests ConnectionSort, which keeps the sort column, direction, shaded column and header images of
 * a report list, and reorders its rows. Every test starts from three TCP rows whose ports (column
 * 2) and remote names (column 3) are out of order, and compares text with FixedCollator. Most
 * tests call FirstFill first, because AfterRefresh on an empty list resets the sort state. After
 * that, clicks choose the column and direction, and AfterRefresh reports whether a later refresh
 * sorted the rows again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/connection_sort.h"
#include "sort_test_list.h"
#include "support/fixed_collator.h"

namespace konnexa {
namespace {

using testing::AppendRows;
using testing::ColumnTexts;
using testing::ConnectionColumns;
using Texts = std::vector<std::string>;
using Outcome = ConnectionSort::RefreshOutcome;

constexpr int kNone = ConnectionSort::kNoImage;
constexpr int kDown = ConnectionSort::kDescendingImage;
constexpr int kUp = ConnectionSort::kAscendingImage;

class ConnectionSortTest : public ::testing::Test {
protected:
    ConnectionSortTest() {
        // Column 2 holds ports, column 3 remote addresses.
        const char* rows[][2] = {{"80", "b.example"}, {"65535", "c.example"}, {"443", "a.example"}};
        for (const auto& row : rows) {
            const std::size_t index = list.Append();
            list.SetCaption(index, "TCP");
            list.SetSubItem(index, 1, row[0]);
            list.SetSubItem(index, 2, row[1]);
        }
    }

    // Collects the header image of each of the seven columns, so all marks can be compared at
    // once.
    std::vector<int> Images() const {
        std::vector<int> images;
        for (int column = 0; column < 7; ++column) {
            images.push_back(sort.HeaderImage(column));
        }
        return images;
    }

    // The state the dispatcher leaves after filling the empty list.
    void FirstFill() { ASSERT_EQ(sort.AfterRefresh(0, false), Outcome::Reset); }

    // Appends one row that has text in column 2 only, for growing the list between refreshes.
    void AppendPort(const char* port) { AppendRows(list, 2, {port}); }

    ReportList list = ConnectionColumns();
    FixedCollator collator;
    ConnectionSort sort{list, collator};
};

TEST_F(ConnectionSortTest, StartsOnColumnZeroAscendingWithoutMarks) {
    EXPECT_EQ(sort.SortColumn(), 0);
    EXPECT_FALSE(sort.SortDescending());
    EXPECT_EQ(sort.ShadedColumn(), -1);
    EXPECT_EQ(Images(), std::vector<int>(7, kNone));
}

TEST_F(ConnectionSortTest, ClicksTurnTheDirectionAndMoveTheMark) {
    FirstFill();
    const struct {
        int column;
        bool descending;
        std::vector<int> images;
        Texts ports;
    } steps[] = {
        // The first click on a column sorts it descending, the next ascending.
        {2, true, {kNone, kNone, kDown, kNone, kNone, kNone, kNone}, {"65535", "443", "80"}},
        {2, false, {kNone, kNone, kUp, kNone, kNone, kNone, kNone}, {"80", "443", "65535"}},
        {2, true, {kNone, kNone, kDown, kNone, kNone, kNone, kNone}, {"65535", "443", "80"}},
        {2, false, {kNone, kNone, kUp, kNone, kNone, kNone, kNone}, {"80", "443", "65535"}},
        // Another column always starts descending and takes the mark.
        {3, true, {kNone, kNone, kNone, kDown, kNone, kNone, kNone}, {"65535", "80", "443"}},
        {3, false, {kNone, kNone, kNone, kUp, kNone, kNone, kNone}, {"443", "80", "65535"}},
        {2, true, {kNone, kNone, kDown, kNone, kNone, kNone, kNone}, {"65535", "443", "80"}},
    };
    // Ports sort as numbers: descending gives 65535, 443, 80 rather than text order. Sorting
    // column 3 descending by name (c, b, a) gives the port order 65535, 80, 443.
    for (const auto& step : steps) {
        sort.ListViewColumnClick(step.column);
        SCOPED_TRACE("click on column " + std::to_string(step.column));
        EXPECT_EQ(sort.SortColumn(), step.column);
        EXPECT_EQ(sort.SortDescending(), step.descending);
        EXPECT_EQ(sort.ShadedColumn(), step.column);
        EXPECT_EQ(Images(), step.images);
        EXPECT_EQ(ColumnTexts(list, 2), step.ports);
    }
}

// AfterRefresh(0, ...) clears the sort column and the shade and turns the direction to ascending.
// It does not clear the header image of the old column.
TEST_F(ConnectionSortTest, RefillDropsTheSortColumnButKeepsTheMarks) {
    FirstFill();
    sort.ListViewColumnClick(2);
    sort.ListViewColumnClick(2);
    ASSERT_FALSE(sort.SortDescending());

    FirstFill();
    EXPECT_EQ(sort.SortColumn(), -1);
    EXPECT_FALSE(sort.SortDescending());
    EXPECT_EQ(sort.ShadedColumn(), -1);
    EXPECT_EQ(sort.HeaderImage(2), kUp);

    // Without a sort column nobody removes the old mark: both columns show one.
    sort.ListViewColumnClick(3);
    EXPECT_TRUE(sort.SortDescending());
    EXPECT_EQ(Images(), (std::vector<int>{kNone, kNone, kUp, kDown, kNone, kNone, kNone}));
    EXPECT_EQ(ColumnTexts(list, 3), (Texts{"c.example", "b.example", "a.example"}));
}

// Before any refresh, column 0 is already the sort column, and a click on it leaves it descending
// with the down mark.
TEST_F(ConnectionSortTest, FirstClickBeforeAnyRefreshTurnsColumnZero) {
    sort.ListViewColumnClick(0);
    EXPECT_EQ(sort.SortColumn(), 0);
    EXPECT_TRUE(sort.SortDescending());
    EXPECT_EQ(sort.HeaderImage(0), kDown);
}

// The indexes 7 and -1 lie outside the seven columns and are ignored. There is no sort and no
// mark, and the rows stay in insertion order.
TEST_F(ConnectionSortTest, ClicksOutsideTheColumnsChangeNothing) {
    FirstFill();
    sort.ListViewColumnClick(7);
    sort.ListViewColumnClick(-1);
    EXPECT_EQ(sort.SortColumn(), -1);
    EXPECT_FALSE(sort.SortDescending());
    EXPECT_EQ(Images(), std::vector<int>(7, kNone));
    EXPECT_EQ(ColumnTexts(list, 2), (Texts{"80", "65535", "443"}));
}

// AfterRefresh takes the row count from before the refresh and whether names were re-rendered. It
// sorts again only when the count grew or names changed. A replacement (3 rows before, 3 after) or
// a removal therefore leaves the new row unsorted at the end.
TEST_F(ConnectionSortTest, RefreshSortsAgainOnlyWhenRowsWereAddedOrNamesChanged) {
    FirstFill();
    sort.ListViewColumnClick(2);
    sort.ListViewColumnClick(2);  // ascending: 80, 443, 65535

    // A refresh that replaces a row keeps the count: the new row stays at the end.
    std::size_t before = list.Count();
    list.Delete(1);
    AppendPort("22");
    EXPECT_EQ(sort.AfterRefresh(before, false), Outcome::Unchanged);
    EXPECT_EQ(ColumnTexts(list, 2), (Texts{"80", "65535", "22"}));

    // Removing rows does not sort either.
    before = list.Count();
    list.Delete(1);
    EXPECT_EQ(sort.AfterRefresh(before, false), Outcome::Unchanged);
    EXPECT_EQ(ColumnTexts(list, 2), (Texts{"80", "22"}));

    // Re-rendered names sort again without new rows.
    before = list.Count();
    EXPECT_EQ(sort.AfterRefresh(before, true), Outcome::Resorted);
    EXPECT_EQ(ColumnTexts(list, 2), (Texts{"22", "80"}));

    // So does a refresh that added rows, in the direction of the last click.
    before = list.Count();
    AppendPort("8080");
    AppendPort("1");
    EXPECT_EQ(sort.AfterRefresh(before, false), Outcome::Resorted);
    EXPECT_EQ(ColumnTexts(list, 2), (Texts{"1", "22", "80", "8080"}));
    EXPECT_EQ(sort.SortColumn(), 2);
    EXPECT_FALSE(sort.SortDescending());
}

// After a reset the sort column is -1, so even added rows together with changed names give
// Unchanged.
TEST_F(ConnectionSortTest, RefreshWithoutSortColumnNeverSorts) {
    FirstFill();
    const std::size_t before = list.Count();
    AppendPort("1");
    EXPECT_EQ(sort.AfterRefresh(before, true), Outcome::Unchanged);
    EXPECT_EQ(ColumnTexts(list, 2), (Texts{"80", "65535", "443", "1"}));
}

}  // namespace
}  // namespace konnexa

/*
 * Tests ReportList, a list of rows under named columns that tells one observer about each change
 * and runs a deletion hook on each row before removing it. TaggedRecord writes its tag into a
 * shared vector when it is destroyed, so a test can see when records are freed and in what order.
 * RecordingObserver turns each callback into one string, so a whole run of notifications compares
 * as a vector. The cases cover column edits, appends, deletion, destruction, nested update
 * brackets, reordering with refusal of bad orders, and a long random run checked against a plain
 * vector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "monitor/report_list.h"

namespace konnexa {
namespace {

// The vector passed in must outlive the record, since the destructor appends to it.
struct TaggedRecord : ReportRecord {
    TaggedRecord(int recordTag, std::vector<int>* releasedTags)
        : tag(recordTag), released(releasedTags) {}
    ~TaggedRecord() override { released->push_back(tag); }
    int tag;
    std::vector<int>* released;
};

class RecordingObserver : public ReportListObserver {
public:
    void UpdateBegun() override { events.push_back("begin"); }
    void UpdateEnded() override { events.push_back("end"); }
    // A row's index as it stands after the append.
    void RowAppended(std::size_t index) override {
        events.push_back("append " + std::to_string(index));
    }
    void RowRemoving(std::size_t index) override {
        events.push_back("removing " + std::to_string(index));
    }
    void RowRemoved(std::size_t index) override {
        events.push_back("removed " + std::to_string(index));
    }
    // Column -1 is what SetImageIndex reports, as the append test shows with "cell 0,-1".
    void CellChanged(std::size_t index, int column) override {
        events.push_back("cell " + std::to_string(index) + "," + std::to_string(column));
    }
    void OrderChanging() override { events.push_back("ordering"); }
    // For each new position the old index: order {2, 0, 1} puts old row 2 first.
    void OrderChanged(std::span<const std::size_t> order) override {
        std::string text = "ordered";
        for (auto old : order) {
            text += " " + std::to_string(old);
        }
        events.push_back(text);
    }
    void ColumnWidthChanged(int column) override {
        events.push_back("width " + std::to_string(column));
    }
    void ColumnChanged(int column) override {
        events.push_back("column " + std::to_string(column));
    }

    std::vector<std::string> events;
};

// The three-field form is exactly what ReportColumn takes; a test must not lean on column B's
// flag, because its caption test still finds column 1 not hidden.
std::vector<ReportColumn> ThreeColumns() {
    return {{"A", 50, false}, {"B", 60, true}, {"C", 70, false}};
}

// Captions in list order, so row order compares as one vector.
std::vector<std::string> Captions(const ReportList& list) {
    std::vector<std::string> captions;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        captions.push_back(list.Row(i).caption);
    }
    return captions;
}

// A column's caption and hidden flag change with a report to the observer, only when they
// change; the cells of a hidden column stay.
TEST(ReportList, ColumnCaptionAndHiddenFlagChangeWithAReport) {
    ReportList list(ThreeColumns());
    const auto index = list.Append();
    // Sub-item 1 is column 2, because column 0 is the caption; the later Text(0, 2) check relies
    // on this.
    list.SetSubItem(index, 1, "80");
    RecordingObserver observer;
    list.SetObserver(&observer);

    list.SetColumnHidden(2, true);
    // Repeating a call with the same value must add no event; that is why only three events are
    // expected.
    list.SetColumnHidden(2, true);
    list.SetColumnCaption(1, "B2");
    list.SetColumnCaption(1, "B2");
    EXPECT_TRUE(list.Column(2).hidden);
    EXPECT_FALSE(list.Column(1).hidden);
    EXPECT_EQ(list.Column(1).caption, "B2");
    EXPECT_EQ(list.Text(0, 2), "80");
    list.SetColumnHidden(2, false);
    EXPECT_FALSE(list.Column(2).hidden);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"column 2", "column 1", "column 2"}));
}

TEST(ReportList, AppendsRowsAndReportsEveryChange) {
    ReportList list(ThreeColumns());
    RecordingObserver observer;
    list.SetObserver(&observer);

    // The append report comes before any cell report. SetSubItem(index, 1) is reported as column 2
    // and SetImageIndex as column -1.
    const auto index = list.Append();
    list.SetCaption(index, "TCP");
    list.SetSubItem(index, 1, "80");
    list.SetImageIndex(index, 4);
    list.SetColumnWidth(2, 71);

    ASSERT_EQ(list.Count(), 1u);
    // The row holds one sub-item for each non-caption column, even when only one is set.
    EXPECT_EQ(list.Row(0).subItems.size(), 2u);
    EXPECT_EQ(list.Text(0, 0), "TCP");
    EXPECT_EQ(list.Text(0, 1), "");
    EXPECT_EQ(list.Text(0, 2), "80");
    EXPECT_EQ(list.Row(0).imageIndex, 4);
    EXPECT_EQ(list.ColumnWidth(2), 71);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"append 0", "cell 0,0", "cell 0,2",
                                                         "cell 0,-1", "width 2"}));
}

// The hook sees the row while it is still in the list. It resets the record, so TaggedRecord's
// destructor runs inside it. The observer gets "removing" and then "removed" with the same index.
TEST(ReportList, DeletionRunsTheHookBeforeTheRowGoes) {
    std::vector<int> released;
    std::vector<std::string> hooked;
    ReportList list(ThreeColumns());
    RecordingObserver observer;
    list.SetDeletionHook([&](ReportRow& row) {
        hooked.push_back(row.caption);
        row.record.reset();
    });
    for (int i = 0; i < 3; ++i) {
        const auto index = list.Append();
        list.SetCaption(index, "r" + std::to_string(i));
        list.SetRecord(index, std::make_unique<TaggedRecord>(i, &released));
    }
    list.SetObserver(&observer);

    list.Delete(1);

    EXPECT_EQ(Captions(list), (std::vector<std::string>{"r0", "r2"}));
    EXPECT_EQ(hooked, std::vector<std::string>{"r1"});
    EXPECT_EQ(released, std::vector<int>{1});
    EXPECT_EQ(observer.events, (std::vector<std::string>{"removing 1", "removed 1"}));
    // After one deletion only rows 0 and 1 remain, so index 2 is out of range.
    EXPECT_THROW(list.Delete(2), std::out_of_range);
}

TEST(ReportList, DestructionReleasesEveryRecord) {
    std::vector<int> released;
    {
        ReportList list(ThreeColumns());
        for (int i = 0; i < 4; ++i) {
            list.SetRecord(list.Append(), std::make_unique<TaggedRecord>(i, &released));
        }
    }
    // Destruction frees the records from last to first: 3, 2, 1, 0.
    EXPECT_EQ(released, (std::vector<int>{3, 2, 1, 0}));
}

// Mixed appends, deletions and reorders in any order keep the same rows, each with its tag, as
// a plain vector would.
TEST(ReportList, KeepsOrderAndTagsThroughRandomDeletesAppendsAndReorders) {
    // A fixed seed makes every run take the same steps.
    std::mt19937 random(7);
    ReportList list(ThreeColumns());
    std::vector<std::string> expected;
    const auto tagsMatch = [&] {
        for (std::size_t i = 0; i < list.Count(); ++i) {
            if (list.Tag(i).bits != static_cast<std::uint32_t>(std::stoi(expected[i]) + 1)) {
                return false;
            }
        }
        return true;
    };
    int next = 0;
    for (int step = 0; step < 3000; ++step) {
        // Actions 0 and 1 append, 2 reorders, and 3 to 7 delete, so deletes are the most common;
        // an empty list always appends.
        const int action = static_cast<int>(random() % 8);
        if (action < 2 || expected.empty()) {
            const auto index = list.Append();
            EXPECT_EQ(list.Tag(index), RowTag{}) << "a new row's tag is empty";
            list.SetCaption(index, std::to_string(next));
            // The tag's bits are the caption number plus one, which tagsMatch recomputes from the
            // expected captions.
            list.SetTag(index, {nullptr, static_cast<std::uint32_t>(next + 1)});
            expected.push_back(std::to_string(next++));
        } else if (action == 2) {
            std::vector<std::size_t> order(expected.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::shuffle(order.begin(), order.end(), random);
            list.ApplyOrder(order);
            std::vector<std::string> reordered;
            // The same convention as ApplyOrder: new position i takes old row order[i].
            for (const std::size_t old : order) {
                reordered.push_back(expected[old]);
            }
            expected = std::move(reordered);
        } else {
            const std::size_t index = random() % expected.size();
            list.Delete(index);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
        }
        // A full comparison runs at steps 0, 97, 194 and so on, and once more after the loop.
        if (step % 97 == 0) {
            ASSERT_EQ(Captions(list), expected) << "step " << step;
            ASSERT_TRUE(tagsMatch()) << "step " << step;
        }
    }
    ASSERT_EQ(Captions(list), expected);
    ASSERT_TRUE(tagsMatch());
    // Row i's position, as IndexOf finds it, is i again after all the deletions and reorders.
    for (std::size_t i = 0; i < list.Count(); ++i) {
        ASSERT_EQ(list.IndexOf(list.Row(i)), i);
    }
}

TEST(ReportList, ApplyOrderPermutesRowsAndKeepsStampsInListOrder) {
    ReportList list(ThreeColumns());
    RecordingObserver observer;
    for (const char* caption : {"a", "b", "c", "d"}) {
        list.SetCaption(list.Append(), caption);
    }
    // The rows are now b, c, d, so order {2, 0, 1} gives d, b, c.
    list.Delete(0);  // leaves a gap before the reorder
    list.SetObserver(&observer);

    const std::vector<std::size_t> order{2, 0, 1};
    list.ApplyOrder(order);

    EXPECT_EQ(Captions(list), (std::vector<std::string>{"d", "b", "c"}));
    EXPECT_EQ(observer.events, (std::vector<std::string>{"ordering", "ordered 2 0 1"}));
    // The new row must land at index 3 and be found there, even after a deletion and a reorder
    // came before it.
    const auto appended = list.Append();
    EXPECT_EQ(list.IndexOf(list.Row(appended)), 3u);
    for (std::size_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.IndexOf(list.Row(i)), i);
    }

    // Saved so the test can show a refused order leaves the generation unchanged.
    const auto generation = list.OrderGeneration();
    observer.events.clear();
    // Each of these is refused: one repeats index 0, one names index 4 in a four-row list, and one
    // has three entries for four rows.
    for (const std::vector<std::size_t>& bad :
         {std::vector<std::size_t>{0, 0, 1, 2}, std::vector<std::size_t>{0, 1, 2, 4},
          std::vector<std::size_t>{0, 1, 2}}) {
        EXPECT_THROW(list.ApplyOrder(bad), std::invalid_argument);
    }
    // A refused order leaves every row in place and tells the observer nothing.
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"d", "b", "c", ""}));
    EXPECT_TRUE(observer.events.empty());
    EXPECT_EQ(list.OrderGeneration(), generation);
}

TEST(ReportList, UpdateBracketsNestAndReportOnlyTheOutermost) {
    ReportList list(ThreeColumns());
    RecordingObserver observer;
    list.SetObserver(&observer);
    // The bracket counts its depth: Updating stays true until the second EndUpdate. Only the
    // outermost Begin and End reach the observer.
    list.BeginUpdate();
    list.BeginUpdate();
    EXPECT_TRUE(list.Updating());
    list.EndUpdate();
    list.EndUpdate();
    EXPECT_FALSE(list.Updating());
    EXPECT_EQ(observer.events, (std::vector<std::string>{"begin", "end"}));
}

}  // namespace
}  // namespace konnexa

#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "monitor/report_list.h"
#include "support/collator.h"

namespace konnexa {

// The sort state of the connection list: the sorted column and its direction, the direction
// marks in the column headers and the shaded column. The list does not keep itself sorted:
// rows appended later stay at the end until the next refresh that sorts again.
class ConnectionSort {
public:
    // Header images of the list's small image list.
    static constexpr int kNoImage = -1;
    static constexpr int kDescendingImage = 2;
    static constexpr int kAscendingImage = 3;

    enum class RefreshOutcome {
        Reset,     // the list was filled from empty: no sort column any more
        Resorted,  // rows were added or names re-rendered, and the list was sorted again
        Unchanged,
    };

    // Sorts the list by one of the columns a view shows after the list's own (extra is 0 for
    // the first of them).
    using ExtraColumnSort = std::function<void(ReportList& list, int extra, bool descending)>;

    // Both must outlive this object.
    ConnectionSort(ReportList& list, const Collator& collator);

    // Columns shown after the list's own, which sort by their own rule; they take the numbers
    // from the list's column count on. Taking them away while one is sorted leaves the list
    // unsorted, as after a first fill.
    void SetExtraColumns(int count, ExtraColumnSort sort);
    int ColumnCount() const { return static_cast<int>(headerImages_.size()); }

    // The sorted column, 0 to the last column; -1 when the list is not sorted.
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return sortDescending_; }
    // kNoImage, kDescendingImage or kAscendingImage; kNoImage for a column the list lacks.
    int HeaderImage(int column) const;
    // The column the list shades as sorted; -1 for none.
    int ShadedColumn() const { return shadedColumn_; }

    // A click on the header of column: the first click on a column sorts it descending, each
    // further click on it turns the direction. Columns the list lacks are ignored.
    void ListViewColumnClick(int column);

    // The sort step of a refresh of the list, given its row count before the refresh and
    // whether host names were switched on or off since the last one. A list filled from empty
    // drops its sort column (the header marks stay); a list that grew or has new names is
    // sorted again by the sort column, if there is one.
    RefreshOutcome AfterRefresh(std::size_t countBefore, bool namesChanged);

private:
    void Sort();

    ReportList& list_;
    const Collator& collator_;
    int sortColumn_ = 0;
    bool sortDescending_ = false;
    int shadedColumn_ = -1;
    std::vector<int> headerImages_;
    ExtraColumnSort extraSort_;
};

}  // namespace konnexa

/*
 * Keeps the connection list's sort state and applies it. Header clicks pick the column and
 * direction, AfterRefresh drops or reapplies the sort after each refresh, and SetExtraColumns adds
 * header marks for columns past the list's own, which are sorted by the given callback.
 */
#include "monitor/connection_sort.h"

#include <algorithm>

#include "monitor/list_compare.h"

namespace konnexa {

ConnectionSort::ConnectionSort(ReportList& list, const Collator& collator)
    : list_(list), collator_(collator), headerImages_(list.ColumnCount(), kNoImage) {}

int ConnectionSort::HeaderImage(int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= headerImages_.size()) {
        return kNoImage;
    }
    return headerImages_[static_cast<std::size_t>(column)];
}

void ConnectionSort::ListViewColumnClick(int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= headerImages_.size()) {
        return;
    }
    // Flipping first lets a repeat click on the same column reverse it; a first click after a
    // reset turns false into true and so sorts descending.
    sortDescending_ = !sortDescending_;
    if (sortColumn_ != -1 && sortColumn_ != column) {
        // Another column always starts descending; its predecessor loses its mark.
        sortDescending_ = true;
        if (static_cast<std::size_t>(sortColumn_) < headerImages_.size()) {
            headerImages_[static_cast<std::size_t>(sortColumn_)] = kNoImage;
        }
    }
    headerImages_[static_cast<std::size_t>(column)] =
        sortDescending_ ? kDescendingImage : kAscendingImage;
    sortColumn_ = column;
    Sort();
    shadedColumn_ = column;
}

ConnectionSort::RefreshOutcome ConnectionSort::AfterRefresh(std::size_t countBefore,
                                                            bool namesChanged) {
    // An empty list before the refresh means a first fill, so the sort column and shading are
    // dropped while the header images stay.
    if (countBefore == 0) {
        sortColumn_ = -1;
        sortDescending_ = false;
        shadedColumn_ = -1;
        return RefreshOutcome::Reset;
    }
    // Only growth or re-rendered names can upset the order: 10 rows before and 12 after sort
    // again, while 12 before and 10 after do not.
    if (sortColumn_ != -1 && (list_.Count() > countBefore || namesChanged)) {
        Sort();
        return RefreshOutcome::Resorted;
    }
    return RefreshOutcome::Unchanged;
}

void ConnectionSort::SetExtraColumns(int count, ExtraColumnSort sort) {
    const std::size_t total = list_.ColumnCount() + static_cast<std::size_t>(std::max(count, 0));
    headerImages_.resize(total, kNoImage);
    extraSort_ = std::move(sort);
    // With 7 own columns, column 8 sorted and count set to 0, total becomes 7 and the list counts
    // as unsorted.
    if (sortColumn_ >= 0 && static_cast<std::size_t>(sortColumn_) >= total) {
        sortColumn_ = -1;
        sortDescending_ = false;
    }
    if (shadedColumn_ >= 0 && static_cast<std::size_t>(shadedColumn_) >= total) {
        shadedColumn_ = -1;
    }
}

void ConnectionSort::Sort() {
    const int ownColumns = static_cast<int>(list_.ColumnCount());
    if (sortColumn_ >= ownColumns) {
        if (extraSort_) {
            extraSort_(list_, sortColumn_ - ownColumns, sortDescending_);
        }
        return;
    }
    SortReportList(list_, sortColumn_ - 1, sortDescending_, collator_);
}

}  // namespace konnexa

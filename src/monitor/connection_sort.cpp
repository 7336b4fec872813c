#include "monitor/connection_sort.h"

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
    if (countBefore == 0) {
        sortColumn_ = -1;
        sortDescending_ = false;
        shadedColumn_ = -1;
        return RefreshOutcome::Reset;
    }
    if (sortColumn_ != -1 && (list_.Count() > countBefore || namesChanged)) {
        Sort();
        return RefreshOutcome::Resorted;
    }
    return RefreshOutcome::Unchanged;
}

void ConnectionSort::Sort() {
    SortReportList(list_, sortColumn_ - 1, sortDescending_, collator_);
}

}  // namespace konnexa

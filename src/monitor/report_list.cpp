/*
 * Keeps a list's column definitions and its rows, the rows in a gap buffer. The slots in
 * [gapStart_, gapEnd_) hold no row, and logical indexes skip them. Delete moves the gap to the row
 * and widens it, so deletions close together move few entries; Append and ApplyOrder close the gap
 * first. Every row's orderStamp rises with its position, which lets IndexOf search by stamp.
 * Changes raise rowsGeneration_ (ApplyOrder also raises orderGeneration_) and are reported to an
 * optional observer; BeginUpdate and EndUpdate nest.
 */
#include "monitor/report_list.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

namespace konnexa {

ReportList::ReportList(std::vector<ReportColumn> columns) : columns_(std::move(columns)) {}

ReportList::~ReportList() {
    // Records are released through the deletion hook like every other deleted row, but no
    // observer is told: whoever observes may already be gone.
    observer_ = nullptr;
    Clear();
}

const ReportColumn& ReportList::Column(int column) const {
    // at throws std::out_of_range for a column outside the list; a negative column becomes a huge
    // index and throws too.
    return columns_.at(static_cast<std::size_t>(column));
}

int ReportList::ColumnWidth(int column) const {
    return Column(column).width;
}

void ReportList::SetColumnWidth(int column, int width) {
    columns_.at(static_cast<std::size_t>(column)).width = width;
    if (observer_ != nullptr) {
        observer_->ColumnWidthChanged(column);
    }
}

void ReportList::SetColumnCaption(int column, std::string caption) {
    ReportColumn& definition = columns_.at(static_cast<std::size_t>(column));
    // The observer hears only of a real change.
    if (definition.caption != caption) {
        definition.caption = std::move(caption);
        if (observer_ != nullptr) {
            observer_->ColumnChanged(column);
        }
    }
}

void ReportList::SetColumnHidden(int column, bool hidden) {
    ReportColumn& definition = columns_.at(static_cast<std::size_t>(column));
    if (definition.hidden != hidden) {
        definition.hidden = hidden;
        if (observer_ != nullptr) {
            observer_->ColumnChanged(column);
        }
    }
}

std::string_view ReportList::Text(std::size_t index, int column) const {
    const ReportRow& row = Row(index);
    // Column 0 is the caption and column n is sub-item n - 1. A sub-item past the row's end reads
    // as empty.
    if (column == 0) {
        return row.caption;
    }
    const auto subItem = static_cast<std::size_t>(column - 1);
    return subItem < row.subItems.size() ? std::string_view(row.subItems[subItem])
                                         : std::string_view();
}

std::size_t ReportList::Append() {
    // With the gap closed, the new row goes at the end of rows_, and the gap is left empty at the
    // end.
    CloseGap();
    auto row = std::make_unique<ReportRow>();
    row->subItems.resize(columns_.empty() ? 0 : columns_.size() - 1);
    // The new stamp is larger than every stamp in the list, so stamps stay ascending in list
    // order.
    row->orderStamp = nextStamp_++;
    rows_.push_back({std::move(row), {}});
    gapStart_ = gapEnd_ = rows_.size();
    ++rowsGeneration_;
    const std::size_t index = Count() - 1;
    if (observer_ != nullptr) {
        observer_->RowAppended(index);
    }
    return index;
}

void ReportList::SetCaption(std::size_t index, std::string text) {
    MutableRow(index).caption = std::move(text);
    ++rowsGeneration_;
    if (observer_ != nullptr) {
        observer_->CellChanged(index, 0);
    }
}

void ReportList::SetSubItem(std::size_t index, int subItem, std::string text) {
    auto& subItems = MutableRow(index).subItems;
    const auto slot = static_cast<std::size_t>(subItem);
    // A sub-item past the row's end grows the row, so the cell can be set anyway.
    if (slot >= subItems.size()) {
        subItems.resize(slot + 1);
    }
    subItems[slot] = std::move(text);
    ++rowsGeneration_;
    if (observer_ != nullptr) {
        observer_->CellChanged(index, subItem + 1);
    }
}

void ReportList::SetImageIndex(std::size_t index, int imageIndex) {
    // The image is not text, so rowsGeneration_ stays as it is.
    MutableRow(index).imageIndex = imageIndex;
    if (observer_ != nullptr) {
        observer_->CellChanged(index, ReportListObserver::kImageColumn);
    }
}

void ReportList::SetRecord(std::size_t index, std::unique_ptr<ReportRecord> record) {
    // No observer call and no generation change.
    MutableRow(index).record = std::move(record);
}

void ReportList::Delete(std::size_t index) {
    if (index >= Count()) {
        throw std::out_of_range("ReportList::Delete");
    }
    // The hook runs before the observer hears and before the slot is emptied, so it sees the row
    // whole.
    if (deletionHook_) {
        deletionHook_(MutableRow(index));
    }
    if (observer_ != nullptr) {
        observer_->RowRemoving(index);
    }
    // Moving the gap to just past the row puts the row in slot gapStart_ - 1; emptying that slot
    // and lowering gapStart_ adds it to the gap. For five rows with an empty gap at 5, deleting
    // index 2 moves nothing and leaves the gap at [2, 3).
    MoveGapTo(index + 1);
    rows_[gapStart_ - 1] = {};
    --gapStart_;
    ++rowsGeneration_;
    if (observer_ != nullptr) {
        observer_->RowRemoved(index);
    }
}

void ReportList::Clear() {
    BeginUpdate();
    // Deleting from the last row down keeps the gap where the next deletion needs it, so no
    // entries move.
    for (std::size_t index = Count(); index-- > 0;) {
        Delete(index);
    }
    EndUpdate();
}

std::size_t ReportList::IndexOf(const ReportRow& row) const {
    std::size_t low = 0;
    std::size_t high = Count();
    // A binary search works because stamps rise with list order.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (Row(middle).orderStamp < row.orderStamp) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // Stamps are unique within the list, so a different row at the place found means the row
    // belongs to another list.
    if (low == Count() || &Row(low) != &row) {
        throw std::invalid_argument("ReportList::IndexOf: row not in this list");
    }
    return low;
}

void ReportList::ApplyOrder(std::span<const std::size_t> oldIndexOfNew) {
    // Checked before anything moves: a bad order must leave the list and its observer as they
    // were.
    if (oldIndexOfNew.size() != Count()) {
        throw std::invalid_argument("ReportList::ApplyOrder: not a permutation");
    }
    std::vector<bool> taken(oldIndexOfNew.size(), false);
    for (const std::size_t old : oldIndexOfNew) {
        // For {0, 0, 2} the second 0 is already taken and the order is refused.
        if (old >= taken.size() || taken[old]) {
            throw std::invalid_argument("ReportList::ApplyOrder: not a permutation");
        }
        taken[old] = true;
    }
    if (observer_ != nullptr) {
        observer_->OrderChanging();
    }
    CloseGap();
    std::vector<Entry> reordered;
    reordered.reserve(rows_.size());
    for (const std::size_t old : oldIndexOfNew) {
        reordered.push_back(std::move(rows_[old]));
    }
    rows_ = std::move(reordered);
    gapStart_ = gapEnd_ = rows_.size();
    // Stamps follow the new order; later appends get larger ones.
    std::uint64_t stamp = 0;
    for (Entry& entry : rows_) {
        entry.row->orderStamp = stamp++;
    }
    nextStamp_ = stamp;
    ++orderGeneration_;
    ++rowsGeneration_;
    if (observer_ != nullptr) {
        observer_->OrderChanged(oldIndexOfNew);
    }
}

void ReportList::BeginUpdate() {
    // Only the outermost BeginUpdate and the matching EndUpdate reach the observer.
    if (updateDepth_++ == 0 && observer_ != nullptr) {
        observer_->UpdateBegun();
    }
}

void ReportList::EndUpdate() {
    assert(updateDepth_ > 0);
    if (--updateDepth_ == 0 && observer_ != nullptr) {
        observer_->UpdateEnded();
    }
}

void ReportList::MoveGapTo(std::size_t index) {
    const std::size_t gap = GapSize();
    // For gap [2, 4) and index 1, the row in slot 1 moves to slot 3 and the gap becomes [1, 3);
    // moving forward works the same way in reverse.
    if (index < gapStart_) {
        // Rows [index, gapStart_) move behind the gap.
        std::move_backward(rows_.begin() + static_cast<std::ptrdiff_t>(index),
                           rows_.begin() + static_cast<std::ptrdiff_t>(gapStart_),
                           rows_.begin() + static_cast<std::ptrdiff_t>(gapEnd_));
    } else if (index > gapStart_) {
        // Rows behind the gap up to the logical index move in front of it.
        std::move(rows_.begin() + static_cast<std::ptrdiff_t>(gapEnd_),
                  rows_.begin() + static_cast<std::ptrdiff_t>(index + gap),
                  rows_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
    }
    gapStart_ = index;
    gapEnd_ = index + gap;
}

void ReportList::CloseGap() {
    if (GapSize() == 0) {
        return;
    }
    // With the gap moved to the end, truncating rows_ removes its empty slots.
    MoveGapTo(Count());
    rows_.resize(gapStart_);
    gapEnd_ = gapStart_;
}

}  // namespace konnexa

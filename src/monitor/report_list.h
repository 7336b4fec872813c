#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace konnexa {

// The record a row carries; the row owns it.
class ReportRecord {
public:
    virtual ~ReportRecord() = default;
};

// Which part of a text too long for its column a view keeps in sight.
enum class TextElision {
    End,     // the start: the text is cut at its end
    Middle,  // the start and the end: the text is cut in the middle
};

struct ReportColumn {
    std::string caption;
    // Pixels at 96 dpi; 0 for a column that takes what the others leave.
    int width = 0;
    bool alignRight = false;
    TextElision elision = TextElision::End;
    // The cells give their whole text as their hint, where the view shows only part of it.
    bool wholeTextHint = false;
    // A hidden column keeps its cells but is not shown.
    bool hidden = false;
    // The column takes the width the others leave, as one of width 0 does; its width is what it
    // keeps where they leave none, so that long texts can still be scrolled to.
    bool fillsRest = false;

    // Whether a view gives the column what the others leave.
    bool TakesRest() const { return fillsRest || width <= 0; }
};

struct ReportRow {
    std::string caption;
    std::vector<std::string> subItems;
    int imageIndex = -1;
    std::unique_ptr<ReportRecord> record;

    // Grows with the row's place in the list: rows earlier in the list have smaller stamps.
    // Kept by the list.
    std::uint64_t orderStamp = 0;
};

// What a pass over every row may want to know of a row without reaching the row itself: its
// owner sets it, and the list keeps it beside the row's place in its own array, which such a
// pass reads in order from memory that is close together.
struct RowTag {
    // A text object that the row shares with others of its kind, by which rows can be grouped
    // without reading their texts; none for a row that shares none.
    const std::string* groupText = nullptr;
    std::uint32_t bits = 0;  // the owner's own flags; 0 for a row not tagged
    bool operator==(const RowTag&) const = default;
};

// Hears every change of a report list, so that a view can show exactly what changed.
// Column 0 is the caption, columns 1 and up the sub-items; kImageColumn is the image index.
class ReportListObserver {
public:
    static constexpr int kImageColumn = -1;

    virtual ~ReportListObserver() = default;

    virtual void UpdateBegun() {}
    virtual void UpdateEnded() {}
    // The row exists now, at the end of the list.
    virtual void RowAppended(std::size_t /*index*/) {}
    // The row is about to go; its deletion hook has run.
    virtual void RowRemoving(std::size_t /*index*/) {}
    virtual void RowRemoved(std::size_t /*index*/) {}
    virtual void CellChanged(std::size_t /*index*/, int /*column*/) {}
    virtual void OrderChanging() {}
    // oldIndexOfNew[i] is the index that the row now at i had before.
    virtual void OrderChanged(std::span<const std::size_t> /*oldIndexOfNew*/) {}
    virtual void ColumnWidthChanged(int /*column*/) {}
    // The column's caption or its hidden flag changed.
    virtual void ColumnChanged(int /*column*/) {}
};

// The rows of one list page: captions, sub-item texts, image indexes and owned records, with
// the column headers. Deleting rows from the last towards the first costs O(1) per row, so a
// pass that removes many rows stays linear.
class ReportList {
public:
    using DeletionHook = std::function<void(ReportRow&)>;

    explicit ReportList(std::vector<ReportColumn> columns);
    ~ReportList();

    ReportList(const ReportList&) = delete;
    ReportList& operator=(const ReportList&) = delete;

    void SetObserver(ReportListObserver* observer) { observer_ = observer; }
    // Runs for every row that is deleted, before it goes.
    void SetDeletionHook(DeletionHook hook) { deletionHook_ = std::move(hook); }

    std::size_t ColumnCount() const { return columns_.size(); }
    const ReportColumn& Column(int column) const;
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // Each tells the observer when it changes something.
    void SetColumnCaption(int column, std::string caption);
    void SetColumnHidden(int column, bool hidden);

    std::size_t Count() const { return rows_.size() - GapSize(); }
    bool Empty() const { return Count() == 0; }
    const ReportRow& Row(std::size_t index) const { return *rows_[Slot(index)].row; }
    // The text of column 0 (caption) or 1 and up (sub-items); empty for a missing sub-item.
    std::string_view Text(std::size_t index, int column) const;

    // Appends an empty row with as many sub-items as there are columns after the first.
    std::size_t Append();
    void SetCaption(std::size_t index, std::string text);
    void SetSubItem(std::size_t index, int subItem, std::string text);
    void SetImageIndex(std::size_t index, int imageIndex);
    void SetRecord(std::size_t index, std::unique_ptr<ReportRecord> record);
    ReportRecord* Record(std::size_t index) const { return Row(index).record.get(); }
    // A new row's tag is empty. Setting one tells no observer: it changes nothing shown.
    RowTag Tag(std::size_t index) const { return rows_[Slot(index)].tag; }
    void SetTag(std::size_t index, RowTag tag) { rows_[Slot(index)].tag = tag; }

    void Delete(std::size_t index);
    void Clear();

    // The index of a row of this list, found by its order stamp.
    std::size_t IndexOf(const ReportRow& row) const;

    // Puts the rows into a new order: oldIndexOfNew[i] is the present index of the row that is
    // to stand at i. Must be a permutation of 0 .. Count()-1.
    void ApplyOrder(std::span<const std::size_t> oldIndexOfNew);
    // Counts the calls of ApplyOrder, so that whoever keeps rows in list order knows when to
    // order them again.
    std::uint64_t OrderGeneration() const { return orderGeneration_; }
    // Counts every change of the rows, their order or their texts, so that whoever keeps a
    // choice of rows knows when it no longer holds.
    std::uint64_t RowsGeneration() const { return rowsGeneration_; }

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updateDepth_ > 0; }

private:
    std::size_t GapSize() const { return gapEnd_ - gapStart_; }
    std::size_t Slot(std::size_t index) const {
        return index < gapStart_ ? index : index + GapSize();
    }
    ReportRow& MutableRow(std::size_t index) { return *rows_[Slot(index)].row; }
    void MoveGapTo(std::size_t index);
    void CloseGap();

    std::vector<ReportColumn> columns_;
    struct Entry {
        std::unique_ptr<ReportRow> row;
        RowTag tag;
    };

    // A gap buffer: slots [gapStart_, gapEnd_) hold no row.
    std::vector<Entry> rows_;
    std::size_t gapStart_ = 0;
    std::size_t gapEnd_ = 0;
    std::uint64_t nextStamp_ = 0;
    std::uint64_t orderGeneration_ = 0;
    std::uint64_t rowsGeneration_ = 0;
    int updateDepth_ = 0;
    ReportListObserver* observer_ = nullptr;
    DeletionHook deletionHook_;
};

}  // namespace konnexa

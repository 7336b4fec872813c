#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "monitor/report_list.h"
#include "win32/report_list_columns.h"
#include "win32/report_list_painter.h"
#include "win32/report_list_selection.h"
#include "win32/window_proc_hook.h"

namespace konnexa {

// Shows a report list in an owner-data list view: the control holds no rows of its own, only
// their number, and asks for the texts of the rows it paints. The list's changes reach the
// control as item counts and redrawn rows on the screen, never as a reset; the selection and
// focus follow their rows through removals and reorderings, the scroll position stays, and a
// list of any length costs nothing per row that is not on the screen.
// Changes made outside an update bracket are gathered and told to the control at once: when the
// bracket of a later change ends, before the control handles its next message (a paint, a
// click, a question about its items), or when the thread's loop next runs. Telling the control
// of every row one by one costs a redraw of its scroll bars per row.
// The list must outlive the view; the control is a child of its parent window and goes with it.
class ReportListView : private ReportListObserver {
public:
    // Creates the control with the list's columns in their widths, of the 96-dpi design scaled
    // to dpi; a column that takes the rest gets the room the others leave. font may be null.
    ReportListView(HWND parent, int controlId, ReportList& list, HFONT font, int dpi = 96);
    ~ReportListView() override;

    ReportListView(const ReportListView&) = delete;
    ReportListView& operator=(const ReportListView&) = delete;

    HWND Handle() const { return handle_; }
    ReportList& List() { return list_; }
    const ReportList& List() const { return list_; }

    // The pictures of row and header image indexes (not owned; they outlive the view).
    void SetImages(HIMAGELIST images);
    // The image in a column's header; -1 for none.
    void SetHeaderImage(int column, int imageIndex) {
        columns_.SetHeaderImage(column, imageIndex, painter_.HasImages());
    }
    int HeaderImage(int column) const { return columns_.HeaderImage(column); }
    // Hears the whole text of a cell whose column hints it, when the mouse comes onto the cell.
    void SetHintHandler(std::function<void(std::string_view)> handler) {
        painter_.SetHintHandler(std::move(handler));
    }
    // Marks a column as the sort column in the control; -1 for none. Its shading is the cell
    // colours'.
    void MarkSortedColumn(int column) { columns_.MarkSorted(column); }
    int ShadedColumn() const { return columns_.Shaded(); }

    // Which of the list's rows the control shows, by their indexes in the list's order; asked
    // anew whenever the list changed. Without it (the usual case) the control shows every row,
    // and a change costs it only what changed.
    using RowSelection = std::function<std::vector<std::size_t>()>;
    void SetShownRows(RowSelection shownRows);
    // How many rows the control shows.
    std::size_t ShownCount() const { return shadowCount_; }

    // Lines of their own among the rows, such as the lines of a list grouped by process: an
    // entry kGroupEntry + n of the shown rows is the group line n, whose one text the view
    // paints across the whole row on its own background. While they are shown, the selection
    // is kept by what it is (noteSelection before the shown rows change, findSelection after),
    // and keys and clicks on the list are offered first (true: taken).
    static constexpr std::size_t kGroupEntry = std::size_t{1}
                                               << (std::numeric_limits<std::size_t>::digits - 1);
    struct GroupLines {
        std::function<std::string(std::size_t line)> text;
        COLORREF background = RGB(222, 222, 222);
        std::function<void(std::optional<std::size_t> item)> noteSelection;
        std::function<std::optional<std::size_t>()> findSelection;
        std::function<bool(UINT virtualKey)> key;
        // The item clicked, how far from the row's left edge, and whether twice.
        std::function<bool(std::size_t item, int x, bool doubleClick)> click;
    };
    // Given before the shown rows that name them; empty (the default) for none.
    void SetGroupLines(GroupLines lines);
    bool HasGroupLines() const { return static_cast<bool>(groupLines_.text); }
    const GroupLines& Groups() const { return groupLines_; }
    // The entry of the shown rows at an item: a list index, kGroupEntry + n, or kNoEntry.
    std::size_t EntryOf(std::size_t item) const { return ListIndex(item); }
    static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);
    static bool IsGroupEntry(std::size_t entry) {
        return entry >= kGroupEntry && entry != kNoEntry;
    }
    // The selected item, whatever it shows.
    std::optional<std::size_t> SelectedItem() const;
    // Selects and focuses an item and scrolls it into view.
    void SelectItem(std::size_t item);
    // Chooses the shown rows anew and selects what findSelection finds, without noting the
    // selection first: its owner has noted what is to be selected.
    void Rechoose();

    // The background of a cell, by the row and the column; nothing for the list's own.
    using CellColour = ReportListPainter::CellColour;
    void SetCellColour(CellColour colour) { painter_.SetCellColour(std::move(colour)); }

    // Columns after the list's own, with the texts their rows give; they stand before the
    // list's last column. Widths are of the 96-dpi design.
    using ExtraColumn = ReportListColumns::ExtraColumn;
    void SetExtraColumns(std::vector<ExtraColumn> columns);
    std::size_t ExtraColumnCount() const { return columns_.Extras().size(); }
    const std::vector<ExtraColumn>& ExtraColumns() const { return columns_.Extras(); }
    // The extra columns' widths as the person left them, of the 96-dpi design.
    std::vector<int> ExtraColumnWidths() const { return columns_.ExtraWidths(); }
    // Draws the rows on the screen anew (their colours or extra cells changed).
    void RedrawShown();
    // Draws those rows on the screen anew that changed says have changed.
    void RedrawShown(const std::function<bool(const ReportRow&)>& changed);

    // Places the control and gives the columns that take the rest what the others leave.
    void Place(const RECT& bounds);
    // A column that takes the rest is never narrower than this (in pixels): where the control
    // is too narrow, the others are scrolled to instead.
    void SetLeastFillWidth(int width) { columns_.SetLeastFillWidth(width); }

    // The first selected row, if any.
    std::optional<std::size_t> SelectedRow() const;
    void SelectRow(std::size_t index);

    // Tells the control every change the list has made so far.
    void Flush();
    // Whether the list has changes the control does not know of yet.
    bool FlushPending() const { return pending_; }

    // A notification from the control (WM_NOTIFY with its handle): the texts, images and
    // colours of the rows it paints. True when handled, with the result to return.
    bool OnNotify(NMHDR& header, LRESULT& result);

private:
    static constexpr UINT kSelectedAndFocused = ControlSelection::kSelectedAndFocused;
    // The control's item number of an index of the view's items.
    static int ItemIndex(std::size_t index) { return static_cast<int>(index); }

    // Marks the view's own calls to its control, which need no flush before them.
    class OwnCall {
    public:
        explicit OwnCall(bool& flag) : flag_(flag), before_(flag) { flag = true; }
        ~OwnCall() { flag_ = before_; }
        OwnCall(const OwnCall&) = delete;
        OwnCall& operator=(const OwnCall&) = delete;

    private:
        bool& flag_;
        bool before_;
    };

    void UpdateEnded() override;
    void RowAppended(std::size_t index) override;
    void RowRemoving(std::size_t index) override;
    void RowRemoved(std::size_t index) override;
    void CellChanged(std::size_t index, int column) override;
    void OrderChanging() override;
    void OrderChanged(std::span<const std::size_t> oldIndexOfNew) override;
    void ColumnWidthChanged(int column) override { columns_.ColumnWidthChanged(column); }
    void ColumnChanged(int column) override { columns_.ColumnChanged(column); }

    static LRESULT ControlProc(const WindowProcHook& hook, HWND control, UINT message,
                               WPARAM wParam, LPARAM lParam);
    // Notes a change that the control is to learn of by the next flush.
    void Defer();
    void SyncCount();
    void RedrawDirty();
    // Offers a key or a click to the group lines; true when taken.
    bool OfferToGroupLines(UINT message, WPARAM wParam, LPARAM lParam);
    // The list's index of the control's item; kNoRow for none.
    std::size_t ListIndex(std::size_t item) const;
    bool Mapped() const { return static_cast<bool>(shownRows_); }
    // While the control shows chosen rows: notes its selected row once after a flush, before
    // the list changes it, and shows the rows chosen anew with the selection on its row. Of a
    // list unchanged since the control last drew it, the same rows are not drawn again.
    void NoteSelection();
    void Remap(bool listChanged);
    // Whether the control shows exactly these rows of the list, in this order; or every row.
    bool ShowsRows(const std::vector<std::size_t>& rows) const;
    bool ShowsEveryRow() const;
    // Tells the control the new number of items it shows, all of which it draws anew.
    void SetShownCount();
    // The control's item that shows the list's row; nothing when it shows none.
    std::optional<std::size_t> ItemOfRow(const ReportRow* row) const;

    ReportList& list_;
    // The control's columns, the extra ones after the list's own.
    ReportListColumns columns_;
    HWND handle_ = nullptr;
    // Stands in front of the control's own procedure while both live.
    std::optional<WindowProcHook> hook_;
    // The number of rows the control knows of.
    std::size_t shadowCount_ = 0;
    // Changes wait for a flush; one flush message is on its way; the view itself is talking
    // to its control (flushing, or asking what it needs to follow the selection).
    bool pending_ = false;
    bool flushPosted_ = false;
    bool ownCall_ = false;
    // Rows whose cells changed since the last flush; none when firstDirty_ > lastDirty_.
    std::size_t firstDirty_ = 1;
    std::size_t lastDirty_ = 0;
    // The selection and the focus as rows go or move while every row is shown.
    ControlSelection selection_;
    // No row; the list's index of an item that shows none.
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

    int dpi_ = 96;
    // The rows shown while a selection of them is: the list's indexes, one per item.
    RowSelection shownRows_;
    GroupLines groupLines_;
    std::vector<std::size_t> map_;
    // The selected row noted since the last flush; null when it went or there was none.
    bool selectionNoted_ = false;
    const ReportRow* notedSelection_ = nullptr;
    // Paints the rows the control shows and tells the hints of their cells.
    ReportListPainter painter_{*this, dpi_};
};

}  // namespace konnexa

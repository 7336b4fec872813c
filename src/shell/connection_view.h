#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/change_marks.h"
#include "monitor/folded_rows.h"
#include "monitor/row_filter.h"
#include "shell/connection_view_settings.h"
#include "shell/grouped_lines.h"
#include "shell/row_colours.h"

namespace konnexa {

class ConnectionMonitor;
class ConnectionSort;
struct ReportRow;

// The sort marks of the connection list as its header and rows show them: the image of every
// column's header (ConnectionSort's image numbers, kNoImage for none), the list's own columns
// first, and the shaded column (-1 for none).
struct SortMarks {
    std::vector<int> headerImages;
    int shadedColumn = -1;
};

// A column shown after the list's own: its caption, its width (the designed one, or as the
// person or the settings left it) and its alignment.
struct ExtraColumnLayout {
    std::string caption;
    int width = 0;
    bool alignRight = false;
};

// How often the marks' fade is drawn anew while some mark is still to be seen: fast enough to
// look smooth, slow enough to cost nothing.
inline constexpr unsigned kFadeStepMilliseconds = 150;

// The filter field's hint, which names the keys that reach it and clear it.
std::string FilterFieldHint();

// What the connection page shows beyond the list itself, as data that every window draws:
// the quick filter and the rows it lets through, the change marks with their fade and the
// rows' colours, the sort marks, the traffic columns, the texts beside the filter field, and
// the lines of the view grouped by process. With every option off the page shows the list as
// it is.
class ConnectionView {
public:
    // Both must outlive the view.
    ConnectionView(const ConnectionMonitor& monitor, ConnectionSort& sort);

    // The options as the settings keep them. Applying them shows or hides the traffic
    // columns; the IPv6 switch is only carried.
    void ApplySettings(const ConnectionViewSettings& settings);
    ConnectionViewSettings Settings() const;

    bool HighlightChanges() const { return highlight_; }
    void SetHighlightChanges(bool on) { highlight_ = on; }
    bool TrafficShown() const { return traffic_; }
    // Shows or hides the traffic columns, which sort by their byte counts. Hiding them while
    // one is sorted leaves the list unsorted.
    void SetTrafficShown(bool shown);

    // --- The quick filter ---
    const std::string& FilterText() const { return filter_.Text(); }
    // False when the text is the one there is.
    bool SetFilterText(std::string_view text);
    bool Filtering() const { return !filter_.Empty(); }
    // Whether the filter lets a row of the list through.
    bool RowShown(const ReportRow& row) const;
    // The list's rows the page shows, by their indexes, in the list's order. While the list is
    // unchanged and the text only grows, only the rows shown before are looked at again.
    std::vector<std::size_t> ShownRows() const;
    // Makes the filter ready to answer keystrokes quickly over the list as it is now: folding
    // every row's texts costs about one pass over the rows, once for each change of the list.
    // A keystroke does it too, when it has not been done.
    void PrepareFilter() const;
    // Whether that is done for the list as it is now.
    bool FilterPrepared() const;
    // "n von m Zeilen": how many rows are shown of how many the list has.
    static std::string RowCountText(std::size_t shown, std::size_t total);
    // The same for the page as it is: flatShown is what the window counts in the plain list;
    // while grouped, the rows the filter lets through count, also those in closed groups.
    std::string ShownRowsText(std::size_t flatShown, std::size_t total) const;
    // "Letzte Aktualisierung: x neu, y weg, z geändert" after a refresh that changed the list
    // from one state to another; empty after a first fill or before any refresh.
    std::string ChangesText() const;

    // --- Change marks ---
    // A row's mark as it is to be seen now: None while highlighting is off.
    ChangeMark MarkOf(const ReportRow& row) const;
    // Whether some row's mark is still to be seen, so that the fade goes on.
    bool MarksLive() const;
    // Whether a row's mark differs from the one it had when the rows were last drawn: the rows
    // a window draws again at a step of the fade, so that a step costs only the fading rows.
    bool MarkChangedSinceDrawn(const ReportRow& row) const;
    // The rows were drawn with their marks as they are now.
    void MarksDrawn();

    // The background of a cell of the list's row in column (the list's own columns and the
    // extra ones); nothing for the list's own, listBackground.
    std::optional<RgbColour> CellBackground(const ReportRow& row, int column,
                                            RgbColour listBackground) const;

    // --- Grouping by process ---
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool grouped) { grouped_ = grouped; }
    // Groups the rows the filter lets through anew, from the list as it is now: the window asks
    // for it whenever the list or the filter changed while the page is grouped.
    void BuildLines();
    const GroupedLines& Lines() const { return lines_; }
    GroupedLines& Lines() { return lines_; }
    // A group line's background, the same in every column.
    static RgbColour GroupLineBackground() { return kGroupLineColour; }

    // --- Columns ---
    SortMarks Marks() const;
    // The list's own columns and the extra ones shown after them.
    int ColumnCount() const;
    // The columns shown after the list's own; none while the traffic columns are hidden.
    std::vector<ExtraColumnLayout> ExtraColumns() const;
    // The text of a row's cell in an extra column (0 for the first of them).
    std::string ExtraCellText(const ReportRow& row, int extra) const;
    // The width an extra column is shown in; the window tells when the person changed it.
    int ExtraColumnWidth(int extra) const;
    void SetExtraColumnWidth(int extra, int width);

private:
    // The rows the filter let through when last asked, for the list as it was then.
    struct ShownChoice {
        bool valid = false;
        std::uint64_t listGeneration = 0;
        std::string text;
        std::vector<std::size_t> rows;
        // Where the text first stands in each row's folded texts, where they were searched.
        std::vector<std::uint32_t> firstAt;
    };

    ChangeMark MarkAt(const ReportRow& row, std::int64_t at, bool highlight) const;

    const ConnectionMonitor& monitor_;
    ConnectionSort& sort_;
    bool highlight_ = true;
    bool traffic_ = false;
    bool showIpv6_ = true;
    bool grouped_ = false;
    RowFilter filter_;
    mutable ShownChoice lastShown_;
    // The rows' texts for the filter's keystrokes, for the list as it was when built.
    mutable FoldedRows folded_;
    GroupedLines lines_;
    std::vector<int> trafficWidths_;
    // When the rows were last drawn, and whether highlighting was on then.
    std::int64_t drawnAt_ = 0;
    bool drawnHighlight_ = true;
};

}  // namespace konnexa

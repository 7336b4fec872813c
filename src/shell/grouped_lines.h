#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "monitor/process_groups.h"

namespace konnexa {

class ReportList;
struct ReportRow;

// One line of the connection page while it is grouped by process: a group's own line, or one
// of the list's rows under its open group.
struct PageLine {
    static constexpr std::size_t kGroupLine = std::numeric_limits<std::size_t>::max();

    // The list's index of the row; kGroupLine for a group's own line.
    std::size_t row = kGroupLine;
    // The group the line is, or the row belongs to (an index of the groups).
    std::size_t group = 0;

    bool IsGroup() const { return row == kGroupLine; }
};

// One process's share of the rows shown: its counts, traffic sums and rows in the list's order,
// whether it is open, and where its own line stands.
struct LineGroup {
    std::string process;  // the process column's text, as the list has it
    // The counts, sums and rows; its processText is left empty, as the list may change while
    // the group is kept.
    ProcessGroup share;
    bool open = false;
    std::size_t line = 0;  // the index of its own line
};

// A program's traffic as the usage counting has it, for the group of one of its processes: the
// sums that only grow, in place of the sums of the rows listed now.
struct GroupTraffic {
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    // None until the counting has rates.
    std::optional<std::uint64_t> sentRate;
    std::optional<std::uint64_t> receivedRate;
};
// The traffic of the group of a process column's text; nothing leaves the rows' sums.
using GroupTrafficSource = std::function<std::optional<GroupTraffic>(std::string_view process)>;

// What a person does on a line: a click on a group line's marker, a double-click, or a key.
enum class LineAction { MarkerClicked, DoubleClicked, Enter, Right, Left, Plus, Minus };

// What the window does after an action: draw the lines anew, and select another line.
struct LineActionResult {
    bool linesChanged = false;
    std::optional<std::size_t> select;
};

// What a selected line is, so that it can be found again after the lines were built anew: a
// row by its identity (and its process, whose line stands in when the row is hidden or gone),
// a group by its process.
struct LineIdentity {
    const ReportRow* row = nullptr;
    std::string process;
    bool operator==(const LineIdentity&) const = default;
};

// The lines of the connection page grouped by process: each group's line, followed by its rows
// while it is open. The groups stand in the order of their first shown rows, so a sorted list
// gives sorted groups, and the rows inside keep the list's order. Which groups are open is kept
// by their process text, so it survives refreshes and re-sorts; a process gone from the list is
// forgotten.
class GroupedLines {
public:
    // Groups the list's rows anew; shown tells which rows the page shows (all without it).
    void Build(const ReportList& list, const std::function<bool(std::size_t)>& shown = {});
    // Where the groups take their traffic from from the next Build on; empty for the rows. While
    // a filter picks the rows, the groups sum the rows shown.
    void SetTrafficSource(GroupTrafficSource source) { trafficSource_ = std::move(source); }

    std::size_t Count() const { return lines_.size(); }
    // The rows of all groups, open or closed.
    std::size_t RowCount() const;
    const PageLine& Line(std::size_t line) const { return lines_.at(line); }
    const std::vector<PageLine>& Lines() const { return lines_; }
    const std::vector<LineGroup>& Groups() const { return groups_; }
    // The group a line is or belongs to.
    const LineGroup& GroupOf(std::size_t line) const { return groups_.at(Line(line).group); }

    // A group line's text ("► 812 /usr/sbin/sshd – 3 Verbindungen, 1 abhörend, ..."); empty
    // for a row's line or a line that is none.
    std::string Text(std::size_t line) const;

    bool IsOpen(std::string_view process) const;
    // Opens or closes a group; its rows come or go from the lines at once.
    void SetOpen(std::string_view process, bool open);
    // What an action on a line does; a line that is none does nothing.
    LineActionResult Act(std::size_t line, LineAction action);

    LineIdentity IdentityOf(std::size_t line) const;
    // The line of what was selected: its row, else the line of its group, else nothing.
    std::optional<std::size_t> Find(const LineIdentity& identity) const;

private:
    // The lines from the groups as they are and which of them are open.
    void Lay();
    // Closes the groups of processes that have no row in the list any more.
    void ForgetGoneProcesses(const ReportList& list, const std::vector<ProcessGroup>& groups,
                             bool filtered);

    const ReportList* list_ = nullptr;
    std::vector<LineGroup> groups_;
    std::vector<PageLine> lines_;
    std::set<std::string, std::less<>> open_;
    GroupTrafficSource trafficSource_;
};

// The group line's text: its marker, the process and the counts, and the traffic where known.
std::string GroupLineText(const LineGroup& group);

}  // namespace konnexa

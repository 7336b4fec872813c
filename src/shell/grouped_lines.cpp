/*
 * Turns a ReportList into the lines of the grouped connection page. Build groups the shown rows by
 * process, prunes the open set, can take each group's traffic from the source, and calls Lay. Lay
 * flattens the groups into lines, each group's line followed by its rows while it is open. Which
 * groups are open lives in open_ under their process text, so SetOpen and Act change it and re-lay
 * without regrouping. IdentityOf and Find let the window find a selection again after a rebuild.
 */
#include "shell/grouped_lines.h"

#include <unordered_set>
#include <utility>

#include "monitor/connection_columns.h"
#include "monitor/process_groups.h"
#include "monitor/report_list.h"
#include "support/format_rate.h"
#include "texts/connection_page.h"

namespace konnexa {
namespace {

// "3 Verbindungen", "1 Verbindung"; nothing for none.
void AddCount(std::string& text, std::size_t count, std::string_view one, std::string_view many) {
    // A zero count adds nothing, and ", " goes in only after an earlier part, so counts 3, 0, 1, 0
    // give "3 " plus kGroupConnections, ", 1 " plus kGroupUdpEndpoint.
    if (count == 0) {
        return;
    }
    if (!text.empty()) {
        text += ", ";
    }
    text += std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

// "1,2 MB (80 kB/s)", the rate once there is one.
std::string TrafficPart(std::uint64_t bytes, const std::optional<std::uint64_t>& rate) {
    std::string text = FormatByteAmount(bytes);
    if (rate) {
        text += " (" + FormatRate(static_cast<double>(*rate)) + ')';
    }
    return text;
}

// The process text is copied before the group is moved out of the caller's vector; the moved-from
// group is not read again.
LineGroup GroupFrom(ProcessGroup& group, bool open) {
    LineGroup line;
    line.process = std::string(group.processText);
    line.share = std::move(group);
    line.share.processText = {};
    line.open = open;
    return line;
}

}  // namespace

std::string GroupLineText(const LineGroup& group) {
    using namespace texts;
    std::string text(group.open ? kOpenGroupMarker : kClosedGroupMarker);
    text += ' ';
    // The column right-aligns the process id; the line needs no room before it.
    const std::size_t first = group.process.find_first_not_of(' ');
    const std::string_view process = first == std::string::npos
                                         ? std::string_view()
                                         : std::string_view(group.process).substr(first);
    text += process.empty() || process == kNoProcessText ? std::string(kNoProcessGroup)
                                                         : std::string(process);
    std::string counts;
    const ProcessGroup& share = group.share;
    AddCount(counts, share.connections, kGroupConnection, kGroupConnections);
    AddCount(counts, share.listeners, kGroupListener, kGroupListeners);
    AddCount(counts, share.udpEndpoints, kGroupUdpEndpoint, kGroupUdpEndpoints);
    AddCount(counts, share.timeWait, kGroupTimeWait, kGroupTimeWaits);
    // The separator is added even when every count is zero and nothing follows it.
    text += std::string(kGroupCountsSeparator) + counts;
    if (share.trafficKnown) {
        text += std::string(kGroupTrafficSeparator) + std::string(kGroupSent) + ' ' +
                TrafficPart(share.bytesSent, share.sentRate) + ", " + std::string(kGroupReceived) +
                ' ' + TrafficPart(share.bytesReceived, share.receivedRate);
    }
    return text;
}

std::size_t GroupedLines::RowCount() const {
    std::size_t rows = 0;
    for (const LineGroup& group : groups_) {
        rows += group.share.rows.size();
    }
    return rows;
}

void GroupedLines::Build(const ReportList& list, const std::function<bool(std::size_t)>& shown) {
    list_ = &list;
    std::vector<ProcessGroup> groups = GroupByProcess(list, shown);
    // A process gone from the list is forgotten; one only hidden by the filter stays open.
    if (!open_.empty()) {
        ForgetGoneProcesses(list, groups, static_cast<bool>(shown));
    }
    groups_.clear();
    groups_.reserve(groups.size());
    for (ProcessGroup& group : groups) {
        // The source is asked only when no shown function was given; when it returns nothing, the
        // group keeps the traffic fields that GroupByProcess gave it.
        if (trafficSource_ && !shown) {
            if (const std::optional<GroupTraffic> traffic = trafficSource_(group.processText)) {
                group.trafficKnown = true;
                group.bytesSent = traffic->bytesSent;
                group.bytesReceived = traffic->bytesReceived;
                group.sentRate = traffic->sentRate;
                group.receivedRate = traffic->receivedRate;
            }
        }
        groups_.push_back(GroupFrom(group, open_.contains(group.processText)));
    }
    Lay();
}

void GroupedLines::ForgetGoneProcesses(const ReportList& list,
                                       const std::vector<ProcessGroup>& groups, bool filtered) {
    // The views point into open_'s own keys, so each one is looked up before its key is erased and
    // is not used after that.
    std::unordered_set<std::string_view> missing(open_.begin(), open_.end());
    for (const ProcessGroup& group : groups) {
        missing.erase(group.processText);
    }
    // An open process without a group shown may still have rows that the filter hides. The
    // search ends once each is found, mostly within the first rows.
    for (std::size_t index = 0; filtered && !missing.empty() && index < list.Count(); ++index) {
        missing.erase(GroupTextOf(list, index));
    }
    for (const std::string_view process : missing) {
        open_.erase(open_.find(process));
    }
}

void GroupedLines::Lay() {
    lines_.clear();
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        LineGroup& each = groups_[group];
        // The open flag is read again from open_ so that SetOpen can re-lay without a Build. line
        // records the group line's index for Act and Find. Example: A (open, rows 4 and 7) and B
        // (closed) give lines {A, row 4, row 7, B}, so A.line is 0 and B.line is 3.
        each.open = open_.contains(each.process);
        each.line = lines_.size();
        lines_.push_back({PageLine::kGroupLine, group});
        if (each.open) {
            for (const std::size_t row : each.share.rows) {
                lines_.push_back({row, group});
            }
        }
    }
}

std::string GroupedLines::Text(std::size_t line) const {
    if (line >= lines_.size() || !lines_[line].IsGroup()) {
        return {};
    }
    return GroupLineText(groups_[lines_[line].group]);
}

bool GroupedLines::IsOpen(std::string_view process) const {
    return open_.contains(process);
}

void GroupedLines::SetOpen(std::string_view process, bool open) {
    // Nothing changes, so nothing is laid again.
    if (open == IsOpen(process)) {
        return;
    }
    if (open) {
        // emplace stores its own copy of the view's text.
        open_.emplace(process);
    } else {
        open_.erase(open_.find(process));
    }
    Lay();
}

LineActionResult GroupedLines::Act(std::size_t line, LineAction action) {
    LineActionResult result;
    if (line >= lines_.size()) {
        return result;
    }
    const PageLine target = lines_[line];
    const std::string process = groups_[target.group].process;
    const bool open = IsOpen(process);
    if (!target.IsGroup()) {
        // On a row, the left key goes up to its group's line, as in a tree.
        if (action == LineAction::Left) {
            result.select = groups_[target.group].line;
        }
        return result;
    }
    // Right on a closed group opens it and selects the group line. On an open group whose next
    // line is a row, it only selects that row, because nothing changes.
    bool wanted = open;
    switch (action) {
        case LineAction::MarkerClicked:
        case LineAction::DoubleClicked:
        case LineAction::Enter:
            wanted = !open;
            break;
        case LineAction::Right:
            // On an open group the right key goes down to its first row.
            if (open && line + 1 < lines_.size() && !lines_[line + 1].IsGroup()) {
                result.select = line + 1;
            }
            wanted = true;
            break;
        case LineAction::Plus:
            wanted = true;
            break;
        case LineAction::Left:
        case LineAction::Minus:
            wanted = false;
            break;
    }
    if (wanted != open) {
        SetOpen(process, wanted);
        result.linesChanged = true;
        // After opening or closing, the selection goes to the group's own line and replaces any
        // row that Right chose.
        result.select = groups_[target.group].line;
    }
    return result;
}

LineIdentity GroupedLines::IdentityOf(std::size_t line) const {
    if (line >= lines_.size()) {
        return {};
    }
    const PageLine& each = lines_[line];
    LineIdentity identity;
    identity.process = groups_[each.group].process;
    // The row pointer is taken only for a row line within the current list; a group line is
    // identified by its process alone.
    if (!each.IsGroup() && list_ != nullptr && each.row < list_->Count()) {
        identity.row = &list_->Row(each.row);
    }
    return identity;
}

std::optional<std::size_t> GroupedLines::Find(const LineIdentity& identity) const {
    // A row matches only by its address in list_, so it is found only while the list keeps that
    // element. Otherwise the first group with the same process gives its line.
    if (identity.row != nullptr && list_ != nullptr) {
        for (std::size_t line = 0; line < lines_.size(); ++line) {
            const std::size_t row = lines_[line].row;
            if (!lines_[line].IsGroup() && row < list_->Count() &&
                &list_->Row(row) == identity.row) {
                return line;
            }
        }
    }
    for (const LineGroup& group : groups_) {
        if (group.process == identity.process) {
            return group.line;
        }
    }
    return std::nullopt;
}

}  // namespace konnexa

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "monitor/report_list.h"

namespace konnexa {

// One process's share of the connection list: its endpoints counted by kind and, where the
// source gave figures for its TCP connections, their traffic summed.
struct ProcessGroup {
    // The process column's text the rows share ("  812 /usr/sbin/sshd", "-"); a view into the
    // list, valid until the list changes.
    std::string_view processText;
    std::size_t connections = 0;   // TCP endpoints in any state but listening and waiting
    std::size_t listeners = 0;     // TCP endpoints listening
    std::size_t udpEndpoints = 0;  // UDP endpoints
    // TCP endpoints waiting out a closed connection; only the group without a process has them.
    std::size_t timeWait = 0;
    // Whether any of its TCP rows has traffic figures; the sums count those rows only.
    bool trafficKnown = false;
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    // The summed rates of the rows that have one; none when no row has one yet.
    std::optional<std::uint64_t> sentRate;
    std::optional<std::uint64_t> receivedRate;
    // The group's rows, as indexes of the list in its present order.
    std::vector<std::size_t> rows;
};

// The process column's text of rows whose owner is not known, and the text of the group that
// holds every waiting endpoint.
inline constexpr std::string_view kNoProcessText = "-";

class ConnectionItemData;

// The tag the connection list keeps for each row, from which its rows are grouped by process
// without reaching the rows: the row's process text object, its kind, and whether its traffic
// is known. Whoever changes one of those in a record sets the row's tag anew.
RowTag ProcessTagOf(const ConnectionItemData& record);

// The rows of the connection list grouped by their process column, the groups in the order of
// their first rows, so that a sorted list gives sorted groups. An endpoint waiting out a closed
// connection belongs to no process (the system keeps it, not its former owner, whatever the row
// still shows), so every such row is counted apart in the group of kNoProcessText, however it
// was first seen. Rows without a connection record
// are left out; with a selection, so is every row it does not pick. A row's record is read only
// for its traffic, or where the row has no tag.
// The process text of the group a row of the list belongs to: kNoProcessText for an endpoint
// waiting out a closed connection, else its process column; empty for a row without a record.
std::string_view GroupTextOf(const ReportList& list, std::size_t index);

std::vector<ProcessGroup> GroupByProcess(const ReportList& list,
                                         const std::function<bool(std::size_t)>& selected = {});

}  // namespace konnexa

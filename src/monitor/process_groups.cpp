#include "monitor/process_groups.h"

#include <unordered_map>

#include "monitor/connection_columns.h"
#include "monitor/connection_item_data.h"
#include "platform/endpoint_rows.h"

namespace konnexa {
namespace {

// Sums that stay at the largest value instead of wrapping, as counts of a lifetime may be large.
std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) {
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

void AddRate(std::optional<std::uint64_t>& sum, const std::optional<std::uint64_t>& rate) {
    if (rate) {
        sum = SaturatingSum(sum.value_or(0), *rate);
    }
}

void AddRow(ProcessGroup& group, const ConnectionItemData& record, std::size_t index) {
    group.rows.push_back(index);
    if (!record.IsTcp()) {
        ++group.udpEndpoints;
        return;
    }
    if (record.dwState == kTcpStateListen) {
        ++group.listeners;
    } else {
        ++group.connections;
    }
    const ConnectionTraffic& traffic = record.traffic;
    if (!traffic.known) {
        return;
    }
    group.trafficKnown = true;
    group.bytesSent = SaturatingSum(group.bytesSent, traffic.bytesSent);
    group.bytesReceived = SaturatingSum(group.bytesReceived, traffic.bytesReceived);
    AddRate(group.sentRate, traffic.sentRate);
    AddRate(group.receivedRate, traffic.receivedRate);
}

// After a refresh the rows and their records are far from the cache, and reading them one by
// one waits on memory for each: the record of the row kAhead rows on is asked for now, and that
// row itself twice as far on. Worth it when every row is read.
constexpr std::size_t kAhead = 16;

void FetchAhead(const ReportList& list, std::size_t index) {
    const std::size_t count = list.Count();
    if (index + 2 * kAhead < count) {
        __builtin_prefetch(&list.Row(index + 2 * kAhead));
    }
    if (index + kAhead < count) {
        // The fields read lie in the record's first 64 bytes, which may span two lines.
        if (const auto* ahead =
                reinterpret_cast<const char*>(list.Row(index + kAhead).record.get())) {
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 63);
        }
    }
}

}  // namespace

std::vector<ProcessGroup> GroupByProcess(const ReportList& list,
                                         const std::function<bool(std::size_t)>& selected) {
    std::vector<ProcessGroup> groups;
    std::unordered_map<std::string_view, std::size_t> groupOfProcess;
    // The rows of one owner share their text's object: a row's group is found by it without
    // reading the row's text, which costs more than all else here for a long list. Rows of one
    // text in several objects (added by different refreshes) still meet through the text.
    std::unordered_map<const std::string*, std::size_t> groupOfText;
    for (std::size_t index = 0; index < list.Count(); ++index) {
        if (!selected) {
            FetchAhead(list, index);
        }
        if (selected && !selected(index)) {
            continue;  // before the record is read: a long list's rows are mostly not chosen
        }
        const ConnectionItemData* record = ConnectionDataOf(list.Row(index));
        if (record == nullptr) {
            continue;
        }
        const std::string* shared = record->processText.get();
        if (shared != nullptr) {
            if (const auto known = groupOfText.find(shared); known != groupOfText.end()) {
                AddRow(groups[known->second], *record, index);
                continue;
            }
        }
        const std::string_view process =
            shared != nullptr ? std::string_view(*shared) : list.Text(index, kProcessColumn);
        const auto [found, added] = groupOfProcess.try_emplace(process, groups.size());
        if (added) {
            groups.emplace_back();
            groups.back().processText = process;
        }
        if (shared != nullptr) {
            groupOfText.emplace(shared, found->second);
        }
        AddRow(groups[found->second], *record, index);
    }
    return groups;
}

}  // namespace konnexa

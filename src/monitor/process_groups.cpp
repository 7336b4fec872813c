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

// The tag's bits: the row's kind, and a flag for traffic figures.
constexpr std::uint32_t kTcpConnection = 1;
constexpr std::uint32_t kTcpListener = 2;
constexpr std::uint32_t kUdpEndpoint = 3;
constexpr std::uint32_t kTcpTimeWait = 4;
constexpr std::uint32_t kKindBits = 7;
constexpr std::uint32_t kTrafficKnown = 8;

void AddTraffic(ProcessGroup& group, const ConnectionTraffic& traffic) {
    group.trafficKnown = true;
    group.bytesSent = SaturatingSum(group.bytesSent, traffic.bytesSent);
    group.bytesReceived = SaturatingSum(group.bytesReceived, traffic.bytesReceived);
    AddRate(group.sentRate, traffic.sentRate);
    AddRate(group.receivedRate, traffic.receivedRate);
}

// The row's tag; a row its owner has not tagged is read itself. An empty tag for a row without
// a connection record.
RowTag TagOf(const ReportList& list, std::size_t index) {
    const RowTag tag = list.Tag(index);
    if (tag.bits != 0) {
        return tag;
    }
    const ConnectionItemData* record = ConnectionDataOf(list.Row(index));
    return record != nullptr ? ProcessTagOf(*record) : RowTag{};
}

// Only a connection record gives a row the flag for figures.
const ConnectionTraffic& TrafficOf(const ReportList& list, std::size_t index) {
    return static_cast<const ConnectionItemData*>(list.Record(index))->traffic;
}

// Counts a row in its group by its kind.
void AddRow(ProcessGroup& group, RowTag tag, std::size_t index) {
    group.rows.push_back(index);
    switch (tag.bits & kKindBits) {
        case kTcpConnection:
            ++group.connections;
            break;
        case kTcpListener:
            ++group.listeners;
            break;
        case kTcpTimeWait:
            ++group.timeWait;
            break;
        default:
            ++group.udpEndpoints;
            break;
    }
}

// The records of rows with traffic are read; the figures kAhead rows on are asked for now, and
// the pointer to their record twice as far on, as reading them one by one would wait on memory
// for each.
constexpr std::size_t kAhead = 16;

void FetchAhead(const ReportList& list, std::size_t index) {
    const std::size_t count = list.Count();
    if (index + 2 * kAhead < count && (list.Tag(index + 2 * kAhead).bits & kTrafficKnown) != 0) {
        __builtin_prefetch(&list.Row(index + 2 * kAhead).record);
    }
    if (index + kAhead < count && (list.Tag(index + kAhead).bits & kTrafficKnown) != 0) {
        // A row tagged with figures has a connection record; the figures may span two cache
        // lines.
        const auto* record =
            static_cast<const ConnectionItemData*>(list.Row(index + kAhead).record.get());
        const auto* traffic = reinterpret_cast<const char*>(&record->traffic);
        __builtin_prefetch(traffic);
        __builtin_prefetch(traffic + sizeof(ConnectionTraffic) - 1);
    }
}

// Finds a row's group by the text object its tag names, else by its text, and adds the group
// where there is none yet. Rows of one owner share their text's object, so the text is read
// once an object; rows of one text in several objects (added by different refreshes) still
// meet through the text.
class GroupFinder {
public:
    explicit GroupFinder(std::vector<ProcessGroup>& groups) : groups_(groups) {}

    ProcessGroup& Find(const ReportList& list, std::size_t index, const std::string* shared) {
        if (shared != nullptr && shared == last_) {
            return groups_[lastGroup_];  // neighbouring rows are often of one process
        }
        if (shared != nullptr) {
            if (const auto known = groupOfText_.find(shared); known != groupOfText_.end()) {
                return Remember(shared, known->second);
            }
        }
        const std::string_view process =
            shared != nullptr ? std::string_view(*shared) : list.Text(index, kProcessColumn);
        const std::size_t found = FindText(process);
        if (shared == nullptr) {
            return groups_[found];
        }
        groupOfText_.emplace(shared, found);
        return Remember(shared, found);
    }

    // The group of a process text, added where there is none yet; the text must outlive the
    // groups.
    std::size_t FindText(std::string_view process) {
        const auto [found, added] = groupOfProcess_.try_emplace(process, groups_.size());
        if (added) {
            groups_.emplace_back();
            groups_.back().processText = process;
        }
        return found->second;
    }

    ProcessGroup& Group(std::size_t group) { return groups_[group]; }

private:
    ProcessGroup& Remember(const std::string* shared, std::size_t group) {
        last_ = shared;
        lastGroup_ = group;
        return groups_[group];
    }

    std::vector<ProcessGroup>& groups_;
    std::unordered_map<std::string_view, std::size_t> groupOfProcess_;
    std::unordered_map<const std::string*, std::size_t> groupOfText_;
    const std::string* last_ = nullptr;
    std::size_t lastGroup_ = 0;
};

}  // namespace

RowTag ProcessTagOf(const ConnectionItemData& record) {
    std::uint32_t bits = kUdpEndpoint;
    if (record.IsTcp()) {
        bits = record.dwState == kTcpStateListen     ? kTcpListener
               : record.dwState == kTcpStateTimeWait ? kTcpTimeWait
                                                     : kTcpConnection;
        if (record.traffic.known) {
            bits |= kTrafficKnown;
        }
    }
    return {record.processText.get(), bits};
}

std::string_view GroupTextOf(const ReportList& list, std::size_t index) {
    const RowTag tag = TagOf(list, index);
    if (tag.bits == 0) {
        return {};
    }
    return (tag.bits & kKindBits) == kTcpTimeWait ? kNoProcessText
                                                  : list.Text(index, kProcessColumn);
}

std::vector<ProcessGroup> GroupByProcess(const ReportList& list,
                                         const std::function<bool(std::size_t)>& selected) {
    std::vector<ProcessGroup> groups;
    GroupFinder finder(groups);
    for (std::size_t index = 0; index < list.Count(); ++index) {
        if (selected && !selected(index)) {
            continue;
        }
        FetchAhead(list, index);
        const RowTag tag = TagOf(list, index);
        if (tag.bits == 0) {
            continue;
        }
        ProcessGroup& group = (tag.bits & kKindBits) == kTcpTimeWait
                                  ? finder.Group(finder.FindText(kNoProcessText))
                                  : finder.Find(list, index, tag.groupText);
        AddRow(group, tag, index);
        if ((tag.bits & kTrafficKnown) != 0) {
            AddTraffic(group, TrafficOf(list, index));
        }
    }
    return groups;
}

}  // namespace konnexa

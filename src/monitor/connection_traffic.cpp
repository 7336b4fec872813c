/*
 * Tracks each TCP row's byte counters between refreshes and turns them into the cells and sort
 * order of the two traffic columns. Update keeps the last counters and when they were taken, so a
 * rate exists only from the second refresh with figures. TrafficText and TrafficSortValue read
 * this state from the row's ConnectionItemData, and SortByTraffic reorders the list by it.
 */
#include "monitor/connection_traffic.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "monitor/connection_item_data.h"
#include "platform/endpoint_rows.h"
#include "support/format_count.h"

namespace konnexa {
namespace {

std::optional<std::uint64_t> RateOf(std::uint64_t before, std::uint64_t after,
                                    std::int64_t milliseconds) {
    // A clock that did not move gives no rate, which also keeps the division below away from zero.
    if (milliseconds <= 0) {
        return std::nullopt;
    }
    // A counter that went back belongs to another socket under the same key: no rate.
    if (after < before) {
        return std::nullopt;
    }
    // Example: 1,000 bytes, then 53,428 bytes 500 ms later, gives 52,428 * 1000 / 500 = 104,856
    // bytes per second.
    return (after - before) * 1000u / static_cast<std::uint64_t>(milliseconds);
}

std::int64_t Clamped(std::uint64_t value) {
    // The counts go on as signed values, so anything above INT64_MAX is held at it instead of
    // turning negative.
    constexpr auto kLargest = static_cast<std::uint64_t>(INT64_MAX);
    return static_cast<std::int64_t>(std::min(value, kLargest));
}

}  // namespace

void ConnectionTraffic::Update(const TcpEndpointRow& row, std::int64_t now) {
    Update(row.trafficKnown, row.bytesSent, row.bytesReceived, now);
}

void ConnectionTraffic::Update(bool figuresKnown, std::uint64_t sent, std::uint64_t received,
                               std::int64_t now) {
    // Resetting the whole struct drops the old counters too, so figures that return later start
    // again without a rate.
    if (!figuresKnown) {
        *this = {};
        return;
    }
    // A rate needs figures from an earlier refresh; the first refresh with figures only stores
    // them.
    if (known) {
        sentRate = RateOf(bytesSent, sent, now - takenAt);
        receivedRate = RateOf(bytesReceived, received, now - takenAt);
    } else {
        sentRate.reset();
        receivedRate.reset();
    }
    known = true;
    bytesSent = sent;
    bytesReceived = received;
    takenAt = now;
}

std::string TrafficText(const ReportRow& row, TrafficColumn column) {
    const ConnectionItemData* record = ConnectionDataOf(row);
    if (record == nullptr || !record->traffic.known) {
        return {};
    }
    const ConnectionTraffic& traffic = record->traffic;
    const bool sent = column == TrafficColumn::Sent;
    return TrafficFigureText(sent ? traffic.bytesSent : traffic.bytesReceived,
                             sent ? traffic.sentRate : traffic.receivedRate);
}

std::string TrafficFigureText(std::uint64_t bytes, std::optional<std::uint64_t> rate) {
    std::string text = FormatCount(Clamped(bytes));
    if (rate) {
        text += " (" + FormatCount(Clamped(*rate)) + "/s)";
    }
    return text;
}

std::int64_t TrafficSortValue(const ReportRow& row, TrafficColumn column) {
    const ConnectionItemData* record = ConnectionDataOf(row);
    if (record == nullptr || !record->traffic.known) {
        // Known counts are never below 0 after clamping, so -1 puts rows without figures first
        // when ascending and last when descending.
        return -1;
    }
    return Clamped(column == TrafficColumn::Sent ? record->traffic.bytesSent
                                                 : record->traffic.bytesReceived);
}

void SortByTraffic(ReportList& list, TrafficColumn column, bool descending) {
    const std::size_t count = list.Count();
    // Each row's value is computed once here rather than in every comparison.
    std::vector<std::int64_t> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = TrafficSortValue(list.Row(i), column);
    }
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A stable sort of indices keeps rows with equal counts in their present order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return descending ? values[a] > values[b] : values[a] < values[b];
    });
    // A list already in order is left alone, so a view sees no change of layout.
    for (std::size_t i = 0; i < count; ++i) {
        if (order[i] != i) {
            list.ApplyOrder(order);
            return;
        }
    }
}

}  // namespace konnexa

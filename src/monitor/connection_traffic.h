#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "texts/connection_page.h"

namespace konnexa {

class ReportList;
struct ReportRow;
struct TcpEndpointRow;

// The traffic of one TCP connection as the last refreshes saw it: bytes so far and the rate
// since the refresh before.
struct ConnectionTraffic {
    bool known = false;
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    // Bytes per second between the last two refreshes that had figures; none after the first.
    std::optional<std::uint64_t> sentRate;
    std::optional<std::uint64_t> receivedRate;
    // When the figures were taken, in milliseconds of the monitor's clock.
    std::int64_t takenAt = 0;

    // Takes the figures of a fresh snapshot row seen at now; a row without figures makes the
    // traffic unknown again.
    void Update(const TcpEndpointRow& row, std::int64_t now);
    // The same from the figures of a row of either family.
    void Update(bool figuresKnown, std::uint64_t sent, std::uint64_t received, std::int64_t now);
};

// The two traffic columns a view may show after the list's own columns.
enum class TrafficColumn : int { Sent = 0, Received = 1 };
inline constexpr int kTrafficColumnCount = 2;
using texts::kTrafficColumnCaptions;
static_assert(kTrafficColumnCaptions.size() == kTrafficColumnCount);

// The cell of a traffic column: the grouped byte count and, once there is one, the rate, as
// "1.048.576 (52.428/s)"; empty when the row has no figures (UDP, or a source without them).
std::string TrafficText(const ReportRow& row, TrafficColumn column);

// The same text from a byte count and its rate, if there is one.
std::string TrafficFigureText(std::uint64_t bytes, std::optional<std::uint64_t> rate);

// The byte count a traffic column sorts by; -1 for a row without figures.
std::int64_t TrafficSortValue(const ReportRow& row, TrafficColumn column);

// Puts the rows in the order of a traffic column's byte counts, a row without figures before
// every row with them when ascending; rows with equal counts keep their order.
void SortByTraffic(ReportList& list, TrafficColumn column, bool descending);

}  // namespace konnexa

/*
 * Builds the column sets of the statistics lists and switches their IPv6 half on and off. Columns
 * lays out a caption column followed by N value columns, with the second half hidden. Show
 * rewrites the value captions and the visibility of the IPv6 half. ShowIpv6Columns picks the
 * caption set by the list's column count, so each set must have a distinct size.
 */
#include "shell/statistics_columns.h"

#include <array>
#include <string>
#include <string_view>

#include "texts/statistics_page.h"

namespace konnexa {

namespace {

constexpr int kValueWidth = 100;

// A value column's captions without and with the IPv6 columns beside it.
struct ValueCaptions {
    std::string_view alone;
    std::string_view withIpv6;
};

// The IP and UDP lists hold one IPv4 and one IPv6 value, and the IPv6 caption is the same in both
// states.
constexpr std::array<ValueCaptions, 2> kOneValue = {{
    {texts::kCountColumn, texts::kIpv4CountColumn},
    {texts::kIpv6CountColumn, texts::kIpv6CountColumn},
}};

// In the ICMP list, the first two entries are IPv4's received and sent, and the last two are
// IPv6's.
constexpr std::array<ValueCaptions, 4> kReceivedAndSent = {{
    {texts::kReceived, texts::kIpv4ReceivedColumn},
    {texts::kSent, texts::kIpv4SentColumn},
    {texts::kIpv6ReceivedColumn, texts::kIpv6ReceivedColumn},
    {texts::kIpv6SentColumn, texts::kIpv6SentColumn},
}};

template <std::size_t N>
std::vector<ReportColumn> Columns(std::string_view caption,
                                  const std::array<ValueCaptions, N>& values) {
    std::vector<ReportColumn> columns{{.caption = std::string(caption)}};
    for (std::size_t i = 0; i < N; ++i) {
        // The second half of the values is IPv6's; it starts hidden, as without IPv6.
        columns.push_back({.caption = std::string(values[i].alone),
                           .width = kValueWidth,
                           .alignRight = true,
                           .hidden = i >= N / 2});
    }
    return columns;
}

template <std::size_t N>
void Show(ReportList& list, const std::array<ValueCaptions, N>& values, bool shown) {
    for (std::size_t i = 0; i < N; ++i) {
        // Column 0 holds the counters' captions, so value i sits in column i + 1; in the ICMP set,
        // columns 3 and 4 are IPv6's.
        const int column = static_cast<int>(i) + 1;
        list.SetColumnCaption(column, std::string(shown ? values[i].withIpv6 : values[i].alone));
        // Only the IPv6 half changes visibility; the IPv4 columns stay shown and just change
        // captions.
        if (i >= N / 2) {
            list.SetColumnHidden(column, !shown);
        }
    }
}

}  // namespace

std::vector<ReportColumn> IpStatisticsColumns() {
    return Columns(texts::kIpColumn, kOneValue);
}

std::vector<ReportColumn> UdpStatisticsColumns() {
    return Columns(texts::kUdpColumn, kOneValue);
}

std::vector<ReportColumn> IcmpStatisticsColumns() {
    return Columns(texts::kIcmpColumn, kReceivedAndSent);
}

void ShowIpv6Columns(ReportList& list, bool shown) {
    // The column count identifies the set: 3 columns for IP or UDP, 5 for ICMP; any other count is
    // left untouched.
    if (list.ColumnCount() == 1 + kOneValue.size()) {
        Show(list, kOneValue, shown);
    } else if (list.ColumnCount() == 1 + kReceivedAndSent.size()) {
        Show(list, kReceivedAndSent, shown);
    }
}

}  // namespace konnexa

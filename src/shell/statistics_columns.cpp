#include "shell/statistics_columns.h"

#include <array>
#include <string>
#include <string_view>

namespace konnexa {

namespace {

constexpr int kValueWidth = 100;

// A value column's captions without and with the IPv6 columns beside it.
struct ValueCaptions {
    std::string_view alone;
    std::string_view withIpv6;
};

constexpr std::array<ValueCaptions, 2> kOneValue = {{
    {"Anzahl", "IPv4"},
    {"IPv6", "IPv6"},
}};

constexpr std::array<ValueCaptions, 4> kReceivedAndSent = {{
    {"Empfangen", "IPv4 empfangen"},
    {"Gesendet", "IPv4 gesendet"},
    {"IPv6 empfangen", "IPv6 empfangen"},
    {"IPv6 gesendet", "IPv6 gesendet"},
}};

template <std::size_t N>
std::vector<ReportColumn> Columns(const char* caption, const std::array<ValueCaptions, N>& values) {
    std::vector<ReportColumn> columns{{.caption = caption}};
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
        const int column = static_cast<int>(i) + 1;
        list.SetColumnCaption(column, std::string(shown ? values[i].withIpv6 : values[i].alone));
        if (i >= N / 2) {
            list.SetColumnHidden(column, !shown);
        }
    }
}

}  // namespace

std::vector<ReportColumn> IpStatisticsColumns() {
    return Columns("IP", kOneValue);
}

std::vector<ReportColumn> UdpStatisticsColumns() {
    return Columns("UDP", kOneValue);
}

std::vector<ReportColumn> IcmpStatisticsColumns() {
    return Columns("ICMP", kReceivedAndSent);
}

void ShowIpv6Columns(ReportList& list, bool shown) {
    if (list.ColumnCount() == 1 + kOneValue.size()) {
        Show(list, kOneValue, shown);
    } else if (list.ColumnCount() == 1 + kReceivedAndSent.size()) {
        Show(list, kReceivedAndSent, shown);
    }
}

}  // namespace konnexa

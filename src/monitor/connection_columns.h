#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "monitor/report_list.h"
#include "texts/connection_page.h"

namespace konnexa {

// Columns of the connection list. Column 0 is a row's caption, columns 1 to 6 its sub-items 0
// to 5 (SubItemOf gives the sub-item of a column).
enum ConnectionColumn : int {
    kProtocolColumn = 0,
    kLocalAddressColumn = 1,
    kLocalPortColumn = 2,
    kRemoteAddressColumn = 3,
    kRemotePortColumn = 4,
    kStatusColumn = 5,
    kProcessColumn = 6,
};

constexpr int SubItemOf(ConnectionColumn column) {
    return column - 1;
}

using texts::kConnectionColumnCaptions;

// The image index tells a row's kind.
inline constexpr int kLocalTcpImage = 0;   // TCP, remote address 0 or 127.0.0.1
inline constexpr int kRemoteTcpImage = 4;  // TCP, any other remote address
inline constexpr int kUdpImage = -1;       // UDP, no image

constexpr bool IsTcpImage(int imageIndex) {
    return imageIndex == kLocalTcpImage || imageIndex == kRemoteTcpImage;
}

// The seven columns with their designed widths in pixels at 96 dpi; the port columns are
// right-aligned, and the process column takes the rest of the list's width and keeps a long
// path's file name in sight, with the whole path as hint.
std::vector<ReportColumn> ConnectionListColumns();

}  // namespace konnexa

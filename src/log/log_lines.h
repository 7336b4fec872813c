#pragma once

#include <cstddef>
#include <string_view>

namespace konnexa {

// Every line of every log format ends with CR LF, on Linux too, so that a log reads the same
// wherever it is opened.
inline constexpr std::string_view kLogLineEnd = "\r\n";

// The dashes under a text log block's last column header, which runs to the end of the line;
// the other columns' dashes are as wide as their fields.
inline constexpr std::size_t kLogRulerWidth = 70;

}  // namespace konnexa

#include "monitor/connection_columns.h"

#include <string>

namespace konnexa {

std::vector<ReportColumn> ConnectionListColumns() {
    struct Layout {
        int width;
        bool alignRight;
    };
    // Wide enough for "TCP 123456", a host name of moderate length and a process path.
    constexpr std::array<Layout, 7> layout = {{
        {90, false},
        {150, false},
        {80, true},
        {250, false},
        {80, true},
        {140, false},
        {300, false},
    }};
    std::vector<ReportColumn> columns;
    columns.reserve(layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
        columns.push_back(
            {std::string(kConnectionColumnCaptions[i]), layout[i].width, layout[i].alignRight});
    }
    // A long path keeps its program's file name in sight, and the whole path is the hint.
    columns[kProcessColumn].elision = TextElision::Middle;
    columns[kProcessColumn].wholeTextHint = true;
    return columns;
}

}  // namespace konnexa

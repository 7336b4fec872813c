#include "monitor/connection_columns.h"

#include <string>

namespace konnexa {

std::vector<ReportColumn> ConnectionListColumns() {
    struct Layout {
        int width;
        bool alignRight;
    };
    // The designed widths; the process column takes the rest of the list's width, and keeps
    // room for a process path where there is none.
    constexpr std::array<Layout, 7> layout = {{
        {110, false},
        {140, false},
        {100, true},
        {140, false},
        {100, true},
        {140, false},
        {300, false},
    }};
    std::vector<ReportColumn> columns;
    columns.reserve(layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
        columns.push_back(
            {std::string(kConnectionColumnCaptions[i]), layout[i].width, layout[i].alignRight});
    }
    columns[kProcessColumn].fillsRest = true;
    // A long path keeps its program's file name in sight, and the whole path is the hint.
    columns[kProcessColumn].elision = TextElision::Middle;
    columns[kProcessColumn].wholeTextHint = true;
    return columns;
}

}  // namespace konnexa

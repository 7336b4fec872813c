#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor/report_list.h"

namespace konnexa::testing {

// An empty list with the seven columns of the connection page.
inline ReportList ConnectionColumns() {
    return ReportList(ConnectionListColumns());
}

// Appends a row with caption and the texts of one column (column 1 and up), or of its caption
// (column 0); the other sub-items stay empty.
inline void AppendRows(ReportList& list, int column, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        const std::size_t row = list.Append();
        if (column == 0) {
            list.SetCaption(row, text);
        } else {
            list.SetCaption(row, "TCP");
            list.SetSubItem(row, column - 1, text);
        }
    }
}

// The texts of one column, top to bottom.
inline std::vector<std::string> ColumnTexts(const ReportList& list, int column) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        texts.emplace_back(list.Text(i, column));
    }
    return texts;
}

}  // namespace konnexa::testing

#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "monitor/report_list.h"

namespace konnexa::testing {

// Every row of a list as its texts, caption first: what a page shows, in its order.
inline std::vector<std::vector<std::string>> ListTexts(const ReportList& list) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t index = 0; index < list.Count(); ++index) {
        std::vector<std::string> row;
        for (int column = 0; column < static_cast<int>(list.ColumnCount()); ++column) {
            row.emplace_back(list.Text(index, column));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Columns of no meaning, for lists whose texts alone are tested.
inline std::vector<ReportColumn> PlainColumns(int count) {
    return std::vector<ReportColumn>(static_cast<std::size_t>(count), ReportColumn{"c", 100});
}

// Counts what a list tells its view.
struct ChangeCounter : ReportListObserver {
    void RowAppended(std::size_t) override { ++appended; }
    void RowRemoved(std::size_t) override { ++removed; }
    void CellChanged(std::size_t index, int column) override { cells.emplace_back(index, column); }
    int appended = 0;
    int removed = 0;
    std::vector<std::pair<std::size_t, int>> cells;
};

}  // namespace konnexa::testing

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/report_list.h"

namespace konnexa {

// The texts of a list's rows, folded as the quick filter compares them and kept one after
// another in one buffer. Searching it reads memory in order, where comparing row by row visits
// every cell's own allocation; a keystroke over a hundred thousand rows then costs a few
// milliseconds. It holds the list as it was at Build: whoever keeps it builds it again when the
// list's generation has moved.
class FoldedRows {
public:
    void Build(const ReportList& list);

    bool Built() const { return built_; }
    // The list's generation at Build.
    std::uint64_t Generation() const { return generation_; }
    std::size_t RowCount() const { return starts_.empty() ? 0 : starts_.size() - 1; }

    // Whether a folded text can be searched for here: one that holds a zero byte could reach
    // across two cells, which end with one each.
    static bool Searchable(std::string_view foldedNeedle);

    // Rows that hold a text, in the list's order, each with where the text first stands in its
    // row's folded texts (counted from the row's start).
    struct Found {
        std::vector<std::size_t> rows;
        std::vector<std::uint32_t> firstAt;
    };

    // The rows with a cell that contains the folded text.
    Found Find(std::string_view foldedNeedle) const;
    // Of the given rows (in ascending order), those with a cell that contains the folded text.
    // Where notBefore is given, one place for each row, the text is known to stand nowhere
    // earlier in that row: a text typed on from one found before stands at least where the
    // earlier one did, less how far into the new text the earlier one lies.
    Found FindAmong(std::span<const std::size_t> rows, std::span<const std::uint32_t> notBefore,
                    std::string_view foldedNeedle) const;

private:
    std::string_view RowText(std::size_t row) const;

    bool built_ = false;
    std::uint64_t generation_ = 0;
    // Every cell folded and ended by a zero byte, row after row.
    std::string text_;
    // Row i's cells lie at [starts_[i], starts_[i + 1]).
    std::vector<std::size_t> starts_;
};

}  // namespace konnexa

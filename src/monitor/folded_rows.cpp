#include "monitor/folded_rows.h"

#include <algorithm>

#include "monitor/row_filter.h"

namespace konnexa {
namespace {

constexpr std::size_t kFoldAhead = 8;

// Where the needle first stands in the text from a place on. Typing on mostly leaves the text
// where the earlier one stood: that place is compared in place first, which costs less than
// the C library's search, a call for each first letter found.
std::size_t FindInRow(std::string_view text, std::string_view needle, std::size_t from) {
    if (from < text.size() && text.size() - from >= needle.size() &&
        std::equal(needle.begin(), needle.end(), text.begin() + static_cast<std::ptrdiff_t>(from),
                   [](char a, char b) { return a == b; })) {
        return from;
    }
    return text.find(needle, from + 1 < text.size() ? from + 1 : text.size());
}

}  // namespace

void FoldedRows::Build(const ReportList& list) {
    text_.clear();
    starts_.clear();
    starts_.reserve(list.Count() + 1);
    for (std::size_t index = 0; index < list.Count(); ++index) {
        // Every row and its cells are read once, far from the cache after a refresh: they are
        // asked for some rows ahead, the cells once their row has come.
        if (index + 2 * kFoldAhead < list.Count()) {
            __builtin_prefetch(&list.Row(index + 2 * kFoldAhead));
        }
        if (index + kFoldAhead < list.Count()) {
            __builtin_prefetch(list.Row(index + kFoldAhead).subItems.data());
        }
        const ReportRow& row = list.Row(index);
        starts_.push_back(text_.size());
        AppendFolded(text_, row.caption);
        text_.push_back('\0');
        for (const std::string& subItem : row.subItems) {
            AppendFolded(text_, subItem);
            text_.push_back('\0');
        }
    }
    starts_.push_back(text_.size());
    generation_ = list.RowsGeneration();
    built_ = true;
}

bool FoldedRows::Searchable(std::string_view foldedNeedle) {
    return foldedNeedle.find('\0') == std::string_view::npos;
}

std::string_view FoldedRows::RowText(std::size_t row) const {
    return std::string_view(text_).substr(starts_[row], starts_[row + 1] - starts_[row]);
}

FoldedRows::Found FoldedRows::Find(std::string_view foldedNeedle) const {
    Found found;
    // Room for every row at once: growing step by step would copy what was found, and room
    // that stays unused costs nothing.
    found.rows.reserve(RowCount());
    found.firstAt.reserve(RowCount());
    const std::string_view all(text_);
    std::size_t at = all.find(foldedNeedle);
    auto rowEnd = starts_.begin() + 1;
    while (at != std::string_view::npos && rowEnd != starts_.end()) {
        // The first row that ends after the place found holds it. The search passed over the
        // rows between, so stepping over their ends costs less than searching for the row.
        while (rowEnd != starts_.end() && *rowEnd <= at) {
            ++rowEnd;
        }
        if (rowEnd == starts_.end()) {
            break;
        }
        const auto row = static_cast<std::size_t>(rowEnd - starts_.begin()) - 1;
        found.rows.push_back(row);
        found.firstAt.push_back(static_cast<std::uint32_t>(at - starts_[row]));
        // The row is found; the search goes on with the next one.
        at = all.find(foldedNeedle, *rowEnd);
        ++rowEnd;
    }
    return found;
}

FoldedRows::Found FoldedRows::FindAmong(std::span<const std::size_t> rows,
                                        std::span<const std::uint32_t> notBefore,
                                        std::string_view foldedNeedle) const {
    Found found;
    found.rows.reserve(rows.size());
    found.firstAt.reserve(rows.size());
    const bool placesKnown = notBefore.size() == rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t row = rows[i];
        if (row >= RowCount()) {
            continue;
        }
        const std::string_view text = RowText(row);
        const std::size_t at = FindInRow(text, foldedNeedle, placesKnown ? notBefore[i] : 0);
        if (at != std::string_view::npos) {
            found.rows.push_back(row);
            found.firstAt.push_back(static_cast<std::uint32_t>(at));
        }
    }
    return found;
}

}  // namespace konnexa

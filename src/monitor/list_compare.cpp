#include "monitor/list_compare.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "monitor/sort_keys.h"

namespace konnexa {
namespace {

std::string SortText(const ReportRow& row, int data) {
    if (data < 0) {
        return row.caption;
    }
    const auto subItem = static_cast<std::size_t>(data);
    return ColumnSortKey(subItem < row.subItems.size() ? std::string_view(row.subItems[subItem])
                                                       : std::string_view());
}

}  // namespace

int ListViewCompare(const ReportRow& a, const ReportRow& b, int data, bool sortDescending,
                    const Collator& collator) {
    const int order = collator.Compare(SortText(a, data), SortText(b, data));
    const int sign = (order > 0) - (order < 0);
    return sortDescending ? -sign : sign;
}

void SortReportList(ReportList& list, int data, bool sortDescending, const Collator& collator) {
    const std::size_t count = list.Count();
    std::unique_ptr<CollationKeys> keys;
    {
        std::vector<std::string> texts;
        texts.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            texts.push_back(SortText(list.Row(i), data));
        }
        keys = collator.MakeKeys(texts);
    }

    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int result = keys->Compare(a, b);
        return sortDescending ? result > 0 : result < 0;
    });

    // A list already in order is left alone, so a view sees no change of layout.
    bool moved = false;
    for (std::size_t i = 0; i < count && !moved; ++i) {
        moved = order[i] != i;
    }
    if (moved) {
        list.ApplyOrder(order);
    }
}

}  // namespace konnexa

/*
 * Orders the rows of the connection list by one column. Each row's text for the column is first
 * turned into a key: IPv6 rows in an address column get a fixed-width hexadecimal key, all others
 * get ColumnSortKey. ListViewCompare compares two rows directly. SortReportList works out every
 * row's rank and key once, stably sorts indexes, and hands the new order to the list only when it
 * differs from the present one.
 */
#include "monitor/list_compare.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor/connection_item_data.h"
#include "monitor/sort_keys.h"
#include "platform/ipv6_address.h"

namespace konnexa {
namespace {

bool IsAddressData(int data) {
    return data == SubItemOf(kLocalAddressColumn) || data == SubItemOf(kRemoteAddressColumn);
}

// In an address column IPv4 rows come before IPv6 rows; every other column mixes them.
int FamilyRank(const ReportRow& row, int data) {
    if (!IsAddressData(data)) {
        return 0;
    }
    const ConnectionItemData* record = ConnectionDataOf(row);
    // A row without a connection record ranks with the IPv4 rows.
    return record != nullptr && record->IsIpv6() ? 1 : 0;
}

// A numeric IPv6 address as 32 hexadecimal digits, so that texts order like the numbers; a
// zone follows. Names and other texts keep their usual key.
std::string Ipv6SortKey(std::string_view text) {
    const auto address = ParseIPv6(text);
    if (!address) {
        return ColumnSortKey(text);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key = ":";
    key.reserve(34 + text.size());
    // Each byte gives two digits, high half first, so byte 0x2a gives "2a". Sixteen bytes always
    // make 32 digits, so keys of equal width compare like the numbers.
    for (const std::uint8_t byte : *address) {
        key += kHex[byte >> 4];
        key += kHex[byte & 0xF];
    }
    if (const std::size_t percent = text.find('%'); percent != std::string_view::npos) {
        key.append(text.substr(percent));
    }
    return key;
}

std::string SortText(const ReportRow& row, int data, int rank) {
    // -1 picks the caption, returned as it is without ColumnSortKey.
    if (data < 0) {
        return row.caption;
    }
    const auto subItem = static_cast<std::size_t>(data);
    // A sub-item the row lacks sorts as an empty text.
    const std::string_view text = subItem < row.subItems.size()
                                      ? std::string_view(row.subItems[subItem])
                                      : std::string_view();
    return rank == 1 ? Ipv6SortKey(text) : ColumnSortKey(text);
}

}  // namespace

int ListViewCompare(const ReportRow& a, const ReportRow& b, int data, bool sortDescending,
                    const Collator& collator) {
    const int rankA = FamilyRank(a, data);
    const int rankB = FamilyRank(b, data);
    // Rank decides before text. With rankA 0 (IPv4) and rankB 1 (IPv6), sign is -1 whatever the
    // texts say.
    int sign = (rankA > rankB) - (rankA < rankB);
    if (sign == 0) {
        const int order = collator.Compare(SortText(a, data, rankA), SortText(b, data, rankB));
        sign = (order > 0) - (order < 0);
    }
    // Descending order reverses the rank too, so IPv6 rows come first.
    return sortDescending ? -sign : sign;
}

void SortReportList(ReportList& list, int data, bool sortDescending, const Collator& collator) {
    const std::size_t count = list.Count();
    std::unique_ptr<CollationKeys> keys;
    std::vector<std::uint8_t> ranks(count);
    {
        // The texts live only in this block; the collation keys made from them are all the sort
        // needs afterwards.
        std::vector<std::string> texts;
        texts.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            ranks[i] = static_cast<std::uint8_t>(FamilyRank(list.Row(i), data));
            texts.push_back(SortText(list.Row(i), data, ranks[i]));
        }
        keys = collator.MakeKeys(texts);
    }

    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Indexes are sorted instead of rows, so each comparison reads only precomputed ranks and
    // keys. Since equal rows give neither result > 0 nor result < 0, stable_sort keeps their order
    // in both directions.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int result =
            ranks[a] != ranks[b] ? int{ranks[a]} - int{ranks[b]} : keys->Compare(a, b);
        return sortDescending ? result > 0 : result < 0;
    });

    // A list already in order is left alone, so a view sees no change of layout.
    bool moved = false;
    // The scan stops at the first index that is out of place.
    for (std::size_t i = 0; i < count && !moved; ++i) {
        moved = order[i] != i;
    }
    if (moved) {
        list.ApplyOrder(order);
    }
}

}  // namespace konnexa

/*
 * Keeps a group's member records in one pointer while there is one, and in a vector keyed by row
 * order stamps from two on, going back to the pointer when one is left. Add appends. Remove, First
 * and Last first call Order, which re-reads each row's stamp and sorts only when the list's order
 * generation has moved since the last sort. A removed member leaves a null hole whose old stamp
 * keeps the vector sorted. SweepHoles erases the holes once they outnumber the live members, or
 * before the vector is handed out.
 */
#include "monitor/row_group.h"

#include <algorithm>

#include "monitor/connection_item_data.h"

namespace konnexa {
// Reaches the record's row through the friendship of ConnectionItemData.
std::uint64_t RowGroup::StampOf(const ConnectionItemData* record) {
    return record->row_->orderStamp;
}

void RowGroup::Add(ConnectionItemData* record, bool newest, std::uint64_t orderGeneration) {
    if (Empty()) {
        single_ = record;
        return;
    }
    if (single_ != nullptr) {
        many_ = {{StampOf(single_), single_}, {StampOf(record), record}};
        single_ = nullptr;
        live_ = 2;
        // The newest row stands behind the one member, so the two start out in order.
        orderedFor_ = newest ? orderGeneration : kUnordered;
        return;
    }
    many_.push_back({StampOf(record), record});
    ++live_;
    // A row that was not appended last may stand anywhere among the others, so the group has to be
    // sorted again.
    if (!newest) {
        orderedFor_ = kUnordered;
    }
}

bool RowGroup::Remove(const ConnectionItemData* record, std::uint64_t orderGeneration) {
    if (live_ == 0) {
        if (single_ == nullptr || single_ != record) {
            return false;
        }
        single_ = nullptr;
        return true;
    }
    // The binary search below needs many_ sorted by current stamps; holes made after this sort
    // keep their stamps, so the order still holds.
    Order(orderGeneration);
    const std::uint64_t stamp = StampOf(record);
    const auto found = std::lower_bound(
        many_.begin(), many_.end(), stamp,
        [](const Member& member, std::uint64_t value) { return member.stamp < value; });
    if (found == many_.end() || found->record != record) {
        return false;
    }
    found->record = nullptr;
    --live_;
    if (live_ == 1) {
        // With one live member left, the group goes back to single_: removing C from {A, hole, C}
        // keeps A.
        single_ = std::find_if(many_.begin(), many_.end(), [](const Member& member) {
                      return member.record != nullptr;
                  })->record;
        many_ = {};
        live_ = 0;
    } else if (many_.size() > 2 * live_) {
        SweepHoles();
    }
    return true;
}

ConnectionItemData* RowGroup::First(std::uint64_t orderGeneration) {
    return live_ == 0 ? single_ : Ordered(orderGeneration).front().record;
}

ConnectionItemData* RowGroup::Last(std::uint64_t orderGeneration) {
    return live_ == 0 ? single_ : Ordered(orderGeneration).back().record;
}

const std::vector<RowGroup::Member>& RowGroup::Ordered(std::uint64_t orderGeneration) {
    Order(orderGeneration);
    // Sweeping after the sort makes front() and back() live members, never holes.
    SweepHoles();
    return many_;
}

void RowGroup::Order(std::uint64_t orderGeneration) {
    if (orderedFor_ == orderGeneration) {
        return;
    }
    SweepHoles();
    for (Member& member : many_) {
        member.stamp = StampOf(member.record);
    }
    std::sort(many_.begin(), many_.end(),
              [](const Member& left, const Member& right) { return left.stamp < right.stamp; });
    orderedFor_ = orderGeneration;
}

void RowGroup::SweepHoles() {
    if (many_.size() != live_) {
        std::erase_if(many_, [](const Member& member) { return member.record == nullptr; });
    }
}

}  // namespace konnexa

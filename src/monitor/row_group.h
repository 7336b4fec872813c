#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace konnexa {

class ConnectionItemData;

// The records of the rows that share a key or a lookup handle, kept in list order. Almost every
// group has one member. A group of many (sockets sharing a port) is put back into list order
// once after the list was reordered; a member is found by its row's order stamp and leaves a
// hole that is swept out later, so every operation stays cheap however large the group.
class RowGroup {
public:
    // Adds a record; newest says that its row was appended last and so stands behind every
    // other row.
    void Add(ConnectionItemData* record, bool newest, std::uint64_t orderGeneration);
    // False when the record is no member.
    bool Remove(const ConnectionItemData* record, std::uint64_t orderGeneration);

    // The members of the first and the last row in list order; null for an empty group.
    ConnectionItemData* First(std::uint64_t orderGeneration);
    ConnectionItemData* Last(std::uint64_t orderGeneration);

    // Calls visit with every member, in no particular order; returns how many there were.
    template <typename Visit>
    std::size_t ForEach(Visit visit) {
        if (single_ != nullptr) {
            visit(single_);
            return 1;
        }
        SweepHoles();
        for (const Member& member : many_) {
            visit(member.record);
        }
        return many_.size();
    }

    bool Empty() const { return single_ == nullptr && live_ == 0; }

private:
    struct Member {
        std::uint64_t stamp;         // the row's order stamp when the members were last ordered
        ConnectionItemData* record;  // null: a hole left by a removed member
    };

    static std::uint64_t StampOf(const ConnectionItemData* record);
    void Order(std::uint64_t orderGeneration);
    void SweepHoles();
    // The live members of many_ in list order.
    const std::vector<Member>& Ordered(std::uint64_t orderGeneration);

    // One member lives in single_; two or more live in many_, and single_ is null.
    ConnectionItemData* single_ = nullptr;
    std::vector<Member> many_;
    std::size_t live_ = 0;  // members of many_ that are no hole
    // many_ is in list order, with current stamps, while this equals the list's order
    // generation.
    static constexpr std::uint64_t kUnordered = ~std::uint64_t{0};
    std::uint64_t orderedFor_ = 0;
};

}  // namespace konnexa

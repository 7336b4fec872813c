/*
 * Keeps a linear-probing hash table of InodeOwnerEntry values keyed by inode in one power-of-two
 * vector, where inode 0 marks a free place. FindOrAdd grows it through Grow before it would pass
 * half full, so every probe loop meets a free place and ends.
 */
#include "platform/linux/inode_owner_table.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace konnexa {

namespace {
constexpr std::size_t kMinimumPlaces = 64;
}  // namespace

void InodeOwnerTable::Reset(std::size_t expectedCount) {
    // At most half full, so probe runs stay short.
    const std::size_t placeCount = std::bit_ceil(std::max(kMinimumPlaces, expectedCount * 2));
    places_.assign(placeCount, InodeOwnerEntry{});
    size_ = 0;
    mask_ = placeCount - 1;
}

std::size_t InodeOwnerTable::PlaceOf(std::uint64_t inode) const {
    // Fibonacci hashing spreads the consecutive inode numbers the kernel hands out.
    return static_cast<std::size_t>((inode * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
}

const InodeOwnerEntry* InodeOwnerTable::Find(std::uint64_t inode) const {
    if (places_.empty() || inode == 0) {
        return nullptr;
    }
    for (std::size_t place = PlaceOf(inode);; place = (place + 1) & mask_) {
        const InodeOwnerEntry& entry = places_[place];
        if (entry.inode == inode) {
            return &entry;
        }
        if (entry.inode == 0) {
            return nullptr;
        }
    }
}

InodeOwnerEntry* InodeOwnerTable::Find(std::uint64_t inode) {
    return const_cast<InodeOwnerEntry*>(std::as_const(*this).Find(inode));
}

InodeOwnerEntry& InodeOwnerTable::FindOrAdd(std::uint64_t inode) {
    // With 64 places and 32 entries, adding a 33rd gives 66 > 64 and grows first; a table never
    // reset (0 places) grows on its first add.
    if ((size_ + 1) * 2 > places_.size()) {
        Grow();
    }
    for (std::size_t place = PlaceOf(inode);; place = (place + 1) & mask_) {
        InodeOwnerEntry& entry = places_[place];
        if (entry.inode == inode) {
            return entry;
        }
        if (entry.inode == 0) {
            entry.inode = inode;
            ++size_;
            return entry;
        }
    }
}

void InodeOwnerTable::Grow() {
    InodeOwnerTable larger;
    // Reset(64) makes bit_ceil(128) = 128 places, doubling the table; whole entries are copied
    // over.
    larger.Reset(std::max(kMinimumPlaces, places_.size()));
    ForEach([&larger](const InodeOwnerEntry& entry) { larger.FindOrAdd(entry.inode) = entry; });
    Swap(larger);
}

}  // namespace konnexa

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace konnexa {

// What is known of one socket inode: the slot of its owning process, or kNoOwner when the
// last walk of /proc found no process holding it.
struct InodeOwnerEntry {
    static constexpr std::uint32_t kNoOwner = 0xFFFFFFFFu;

    std::uint64_t inode = 0;  // 0 marks a free place
    std::uint32_t ownerSlot = kNoOwner;
    // The lookup that last asked for this inode.
    std::uint32_t lastLookup = 0;
};

// An open-addressing hash table from socket inode to InodeOwnerEntry, built for 100,000s of
// sockets: one allocation per rebuild and no allocation per entry.
class InodeOwnerTable {
public:
    // Empties the table and makes room for expectedCount entries without growing.
    void Reset(std::size_t expectedCount);

    InodeOwnerEntry* Find(std::uint64_t inode);
    const InodeOwnerEntry* Find(std::uint64_t inode) const;

    // The entry of inode, added with its defaults when absent. inode must not be 0.
    InodeOwnerEntry& FindOrAdd(std::uint64_t inode);

    std::size_t Size() const { return size_; }

    template <typename OnEntry>
    void ForEach(OnEntry&& onEntry) const {
        for (const InodeOwnerEntry& entry : places_) {
            if (entry.inode != 0) {
                onEntry(entry);
            }
        }
    }

    void Swap(InodeOwnerTable& other) noexcept {
        places_.swap(other.places_);
        std::swap(size_, other.size_);
        std::swap(mask_, other.mask_);
    }

private:
    std::size_t PlaceOf(std::uint64_t inode) const;
    void Grow();

    std::vector<InodeOwnerEntry> places_;
    std::size_t size_ = 0;
    std::size_t mask_ = 0;
};

}  // namespace konnexa

#include "platform/linux/socket_owner_index.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/linux/proc_socket_owners.h"

namespace konnexa {

namespace {

enum : std::uint8_t { kUnchecked = 0, kAlive = 1, kEnded = 2 };

unsigned DefaultScanThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 2u);
}

}  // namespace

SocketOwnerIndex::SocketOwnerIndex(std::string procDir, unsigned scanThreads)
    : procDir_(std::move(procDir)),
      scanThreads_(scanThreads == 0 ? DefaultScanThreads() : scanThreads) {}

void SocketOwnerIndex::FindOwners(std::span<const std::uint64_t> inodes,
                                  std::span<std::uint32_t> pids) {
    ++lookupCount_;
    slotLiveness_.assign(slotPids_.size(), kUnchecked);
    if (NeedsScan(inodes)) {
        Rescan(inodes);
    }
    const std::size_t count = std::min(inodes.size(), pids.size());
    for (std::size_t i = 0; i < count; ++i) {
        InodeOwnerEntry* entry = table_.Find(inodes[i]);
        if (entry == nullptr) {
            pids[i] = 0;
            continue;
        }
        entry->lastLookup = lookupCount_;
        // An owner that ended after the walk leaves its sockets unowned until the next walk.
        pids[i] = entry->ownerSlot != InodeOwnerEntry::kNoOwner && SlotAlive(entry->ownerSlot)
                      ? slotPids_[entry->ownerSlot]
                      : 0;
    }
}

bool SocketOwnerIndex::NeedsScan(std::span<const std::uint64_t> inodes) {
    for (const std::uint64_t inode : inodes) {
        if (inode == 0) {
            continue;
        }
        const InodeOwnerEntry* entry = table_.Find(inode);
        if (entry == nullptr) {
            return true;
        }
        // A socket the last walk found no owner for is not looked for again: the table is
        // read before /proc is walked, so the descriptor of a listed socket has as good as
        // always been installed by then (one that has not is found by the next walk).
        if (entry->ownerSlot != InodeOwnerEntry::kNoOwner && !SlotAlive(entry->ownerSlot)) {
            return true;
        }
    }
    return false;
}

bool SocketOwnerIndex::SlotAlive(std::uint32_t slot) {
    std::uint8_t& liveness = slotLiveness_[slot];
    if (liveness == kUnchecked) {
        char name[16];
        const auto [end, error] = std::to_chars(name, name + sizeof name - 1, slotPids_[slot]);
        *end = '\0';
        const std::string path = procDir_ + '/' + name;
        liveness = error == std::errc{} && ::access(path.c_str(), F_OK) == 0 ? kAlive : kEnded;
    }
    return liveness == kAlive;
}

namespace {

constexpr std::uint32_t kOtherTableLookups = 3;

}  // namespace

void SocketOwnerIndex::Rescan(std::span<const std::uint64_t> inodes) {
    ++scanCount_;
    const std::vector<SocketOwner> owners = ScanSocketOwners(procDir_, scanThreads_, lastScanSize_);
    lastScanSize_ = owners.size();

    InodeOwnerTable fresh;
    fresh.Reset(owners.size() + inodes.size());
    std::vector<std::uint32_t> slotPids;
    std::unordered_map<std::uint32_t, std::uint32_t> slotOfPid;
    std::uint32_t lastPid = 0;
    std::uint32_t lastSlot = InodeOwnerEntry::kNoOwner;
    for (const SocketOwner& owner : owners) {
        // A process's descriptors come together, so the map is asked once per process.
        if (lastSlot == InodeOwnerEntry::kNoOwner || owner.pid != lastPid) {
            const auto [place, added] =
                slotOfPid.try_emplace(owner.pid, static_cast<std::uint32_t>(slotPids.size()));
            if (added) {
                slotPids.push_back(owner.pid);
            }
            lastPid = owner.pid;
            lastSlot = place->second;
        }
        // A socket shared by several processes (inherited over fork) goes to the lowest pid.
        InodeOwnerEntry& entry = fresh.FindOrAdd(owner.inode);
        if (entry.ownerSlot == InodeOwnerEntry::kNoOwner || owner.pid < slotPids[entry.ownerSlot]) {
            entry.ownerSlot = lastSlot;
        }
    }

    // Sockets without an owner are remembered as such: those of this lookup and those of the
    // lookups of the other tables read in between (TCP and UDP of both families, four
    // lookups a refresh); older ones have gone.
    auto rememberUnowned = [&fresh, this](std::uint64_t inode) {
        InodeOwnerEntry& entry = fresh.FindOrAdd(inode);
        entry.lastLookup = lookupCount_;
    };
    table_.ForEach([&](const InodeOwnerEntry& old) {
        if (old.ownerSlot == InodeOwnerEntry::kNoOwner &&
            old.lastLookup + kOtherTableLookups >= lookupCount_) {
            rememberUnowned(old.inode);
        }
    });
    for (const std::uint64_t inode : inodes) {
        if (inode != 0) {
            rememberUnowned(inode);
        }
    }

    table_.Swap(fresh);
    slotPids_ = std::move(slotPids);
    slotLiveness_.assign(slotPids_.size(), kAlive);
}

}  // namespace konnexa

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/linux/inode_owner_table.h"

namespace konnexa {

// Finds the process that holds each socket, remembering what one walk of /proc/<pid>/fd found
// so that a read in which nothing changed costs no walk at all. /proc is walked again only when
// a socket is not known yet or its known owner has ended; a socket the walk did not find
// (another user's process, no process at all) stays unowned until the next walk. Not safe for
// use from several threads at once.
class SocketOwnerIndex {
public:
    // procDir is the proc file system to walk; scanThreads 0 picks a number for the machine.
    explicit SocketOwnerIndex(std::string procDir = "/proc", unsigned scanThreads = 0);

    // Writes the owning pid of inodes[i] to pids[i]: 0 for inode 0 and for sockets without a
    // visible owner. Walks /proc at most once. pids must be as long as inodes.
    void FindOwners(std::span<const std::uint64_t> inodes, std::span<std::uint32_t> pids);

    // How many times /proc has been walked.
    std::uint64_t ScanCount() const { return scanCount_; }

private:
    bool NeedsScan(std::span<const std::uint64_t> inodes);
    bool SlotAlive(std::uint32_t slot);
    void Rescan(std::span<const std::uint64_t> inodes);

    std::string procDir_;
    unsigned scanThreads_;
    InodeOwnerTable table_;
    std::vector<std::uint32_t> slotPids_;
    // Per lookup: 0 not checked yet, 1 alive, 2 ended.
    std::vector<std::uint8_t> slotLiveness_;
    std::uint32_t lookupCount_ = 0;
    std::uint64_t scanCount_ = 0;
    std::size_t lastScanSize_ = 0;
};

}  // namespace konnexa

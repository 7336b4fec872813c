#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace konnexa {

// A process holding a file descriptor of a socket.
struct SocketOwner {
    std::uint64_t inode = 0;
    std::uint32_t pid = 0;

    friend bool operator==(const SocketOwner&, const SocketOwner&) = default;
};

// The inode of a descriptor's link text "socket:[12345]"; 0 for any other text.
std::uint64_t SocketInodeOfLink(std::string_view link);

// Walks <procDir>/<pid>/fd of every process and lists each descriptor that links to
// "socket:[inode]", in no particular order; a socket held by several descriptors or processes
// appears once for each. Processes whose descriptors cannot be read (gone meanwhile, another
// user's) and entries that are not socket links are passed over. threadCount (1 or more)
// threads share the processes between them; sizeHint is the expected number of results.
std::vector<SocketOwner> ScanSocketOwners(const std::string& procDir, unsigned threadCount = 1,
                                          std::size_t sizeHint = 0);

}  // namespace konnexa

#include "platform/linux/proc_socket_owners.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/linux/owned_fd.h"

namespace konnexa {

namespace {

constexpr std::size_t kDirectoryBufferBytes = 64 * 1024;
constexpr std::string_view kSocketLinkPrefix = "socket:[";

// Calls onName with the name of every entry of an open directory except "." and "..".
template <typename OnName>
void ForEachEntry(int directoryFd, std::vector<char>& buffer, OnName&& onName) {
    for (;;) {
        const ssize_t got = ::getdents64(directoryFd, buffer.data(), buffer.size());
        if (got <= 0) {
            return;
        }
        std::size_t offset = 0;
        while (offset < static_cast<std::size_t>(got)) {
            unsigned short recordLength = 0;
            std::memcpy(&recordLength, buffer.data() + offset + offsetof(dirent64, d_reclen),
                        sizeof recordLength);
            const char* name = buffer.data() + offset + offsetof(dirent64, d_name);
            if (recordLength == 0) {
                return;
            }
            offset += recordLength;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
                continue;
            }
            onName(name);
        }
    }
}

bool ParsePid(const char* name, std::uint32_t& pid) {
    const char* end = name + std::strlen(name);
    const auto [stop, error] = std::from_chars(name, end, pid);
    return error == std::errc{} && stop == end && stop != name;
}

// The inode of a "socket:[12345]" link text, or 0.
std::uint64_t SocketInode(std::string_view link) {
    if (link.size() <= kSocketLinkPrefix.size() + 1 || !link.starts_with(kSocketLinkPrefix) ||
        link.back() != ']') {
        return 0;
    }
    const char* first = link.data() + kSocketLinkPrefix.size();
    const char* last = link.data() + link.size() - 1;
    std::uint64_t inode = 0;
    const auto [stop, error] = std::from_chars(first, last, inode);
    return error == std::errc{} && stop == last ? inode : 0;
}

// Reads the link of one descriptor and adds it to owners when it names a socket. False when
// the descriptor cannot be read; errno tells why.
bool ReadDescriptor(int fdDir, const char* name, std::uint32_t pid,
                    std::vector<SocketOwner>& owners) {
    char link[64];
    const ssize_t length = ::readlinkat(fdDir, name, link, sizeof link);
    if (length <= 0) {
        return false;
    }
    if (const std::uint64_t inode = SocketInode({link, static_cast<std::size_t>(length)})) {
        owners.push_back({inode, pid});
    }
    return true;
}

// How far asking for descriptors by number got.
struct ProbeResult {
    bool complete = false;          // nothing more to read from this process
    std::uint32_t probedBelow = 0;  // descriptors below this number have been read
};

// Asks for descriptors 0, 1, 2, ... until as many were found as the process has open, which
// spares listing the folder (as costly as reading the links). Gives up on a sparse table and
// where the folder's size does not tell the number (procfs before Linux 6.2).
ProbeResult ProbeDescriptors(int fdDir, std::uint32_t pid, std::vector<SocketOwner>& owners) {
    struct stat info {};
    if (::fstat(fdDir, &info) != 0 || info.st_size <= 0) {
        return {};
    }
    const auto openCount = static_cast<std::uint64_t>(info.st_size);
    const std::uint64_t missLimit = 64 + openCount / 4;
    std::uint64_t found = 0;
    std::uint64_t misses = 0;
    std::uint32_t fd = 0;
    for (; found < openCount && misses <= missLimit; ++fd) {
        char name[16];
        *std::to_chars(name, name + sizeof name - 1, fd).ptr = '\0';
        if (ReadDescriptor(fdDir, name, pid, owners)) {
            ++found;
        } else if (errno == ENOENT) {
            ++misses;
        } else {
            return {true, fd};  // not allowed to read this process's links
        }
    }
    return {found >= openCount, fd};
}

// Adds the socket descriptors of one process to owners. probe: procDir is a real procfs.
void ScanProcess(int procFd, bool probe, std::uint32_t pid, std::vector<char>& buffer,
                 std::vector<SocketOwner>& owners) {
    char path[32];
    auto [end, error] = std::to_chars(path, path + sizeof path - 4, pid);
    if (error != std::errc{}) {
        return;
    }
    std::memcpy(end, "/fd", 4);
    const OwnedFd fdDir(::openat(procFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fdDir.Valid()) {
        return;
    }
    const ProbeResult probed = probe ? ProbeDescriptors(fdDir.Get(), pid, owners) : ProbeResult{};
    if (probed.complete) {
        return;
    }
    ForEachEntry(fdDir.Get(), buffer, [&](const char* name) {
        std::uint32_t fd = 0;
        if (probed.probedBelow > 0 && ParsePid(name, fd) && fd < probed.probedBelow) {
            return;  // read already
        }
        ReadDescriptor(fdDir.Get(), name, pid, owners);
    });
}

}  // namespace

std::uint64_t SocketInodeOfLink(std::string_view link) {
    return SocketInode(link);
}

std::vector<SocketOwner> ScanSocketOwners(const std::string& procDir, unsigned threadCount,
                                          std::size_t sizeHint) {
    const OwnedFd procFd(::open(procDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!procFd.Valid()) {
        return {};
    }
    std::vector<char> buffer(kDirectoryBufferBytes);
    std::vector<std::uint32_t> pids;
    ForEachEntry(procFd.Get(), buffer, [&pids](const char* name) {
        std::uint32_t pid = 0;
        if (ParsePid(name, pid)) {
            pids.push_back(pid);
        }
    });

    // Workers take the next process as they finish one, since a few processes may hold most
    // of the descriptors.
    std::atomic<std::size_t> nextPid{0};
    struct statfs fileSystem {};
    const bool probe =
        ::fstatfs(procFd.Get(), &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC;
    auto work = [&](std::vector<char>& scratch, std::vector<SocketOwner>& owners) {
        for (std::size_t i = nextPid.fetch_add(1); i < pids.size(); i = nextPid.fetch_add(1)) {
            ScanProcess(procFd.Get(), probe, pids[i], scratch, owners);
        }
    };

    std::vector<SocketOwner> owners;
    owners.reserve(sizeHint);
    threadCount =
        std::clamp(threadCount, 1u, static_cast<unsigned>(std::max<std::size_t>(pids.size(), 1)));
    std::vector<std::vector<SocketOwner>> helperOwners(threadCount - 1);
    std::vector<std::thread> helpers;
    helpers.reserve(threadCount - 1);
    for (auto& helperResult : helperOwners) {
        helperResult.reserve(sizeHint / threadCount);
        try {
            helpers.emplace_back([&work, &helperResult] {
                std::vector<char> scratch(kDirectoryBufferBytes);
                work(scratch, helperResult);
            });
        } catch (const std::system_error&) {
            break;  // the threads already running share all the work
        }
    }
    work(buffer, owners);
    for (auto& helper : helpers) {
        helper.join();
    }
    for (const auto& helperResult : helperOwners) {
        owners.insert(owners.end(), helperResult.begin(), helperResult.end());
    }
    return owners;
}

}  // namespace konnexa

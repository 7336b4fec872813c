#include "platform/linux/proc_socket_owners.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// Adds the socket descriptors of one process to owners.
void ScanProcess(int procFd, std::uint32_t pid, std::vector<char>& buffer,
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
    ForEachEntry(fdDir.Get(), buffer, [&](const char* name) {
        char link[64];
        const ssize_t length = ::readlinkat(fdDir.Get(), name, link, sizeof link);
        if (length <= 0) {
            return;
        }
        if (const std::uint64_t inode = SocketInode({link, static_cast<std::size_t>(length)})) {
            owners.push_back({inode, pid});
        }
    });
}

}  // namespace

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
    auto work = [&](std::vector<char>& scratch, std::vector<SocketOwner>& owners) {
        for (std::size_t i = nextPid.fetch_add(1); i < pids.size(); i = nextPid.fetch_add(1)) {
            ScanProcess(procFd.Get(), pids[i], scratch, owners);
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

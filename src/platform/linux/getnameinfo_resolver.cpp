#include "platform/linux/getnameinfo_resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

namespace konnexa {

int SystemReverseLookup(std::uint32_t address, std::string& name) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr.s_addr = address;
    char host[NI_MAXHOST] = {};
    const int result =
        getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, host,
                    sizeof host, nullptr, 0, NI_NAMEREQD);
    if (result != 0) {
        return result;
    }
    name.assign(host, strnlen(host, sizeof host));
    return 0;
}

GetnameinfoResolver::GetnameinfoResolver(ReverseLookup lookup, std::size_t threadCount,
                                         std::size_t maxQueued)
    : lookup_(std::move(lookup)),
      threadCount_(std::max<std::size_t>(threadCount, 1)),
      maxQueued_(maxQueued),
      eventFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

GetnameinfoResolver::~GetnameinfoResolver() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queued_.clear();
    }
    workReady_.notify_all();
    // Workers that are inside a lookup finish it first; nothing else is resolved.
    for (auto& worker : workers_) {
        worker.join();
    }
    if (eventFd_ >= 0) {
        close(eventFd_);
    }
}

std::uint32_t GetnameinfoResolver::Start(std::uint32_t address) {
    std::lock_guard lock(mutex_);
    if (eventFd_ < 0 || stopping_ || queued_.size() >= maxQueued_ ||
        nextHandle_ > std::numeric_limits<std::uint32_t>::max()) {
        return 0;
    }
    const auto handle = static_cast<std::uint32_t>(nextHandle_);
    queued_.emplace_hint(queued_.end(), handle, address);
    SpawnWorkerIfNeeded();
    if (workers_.empty()) {
        // Without a single worker the request would never be answered.
        queued_.erase(handle);
        return 0;
    }
    ++nextHandle_;
    workReady_.notify_one();
    return handle;
}

void GetnameinfoResolver::SpawnWorkerIfNeeded() {
    if (queued_.size() <= idleWorkers_ || workers_.size() >= threadCount_) {
        return;
    }
    try {
        workers_.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
        // The workers already running take the request later.
    }
}

void GetnameinfoResolver::Cancel(std::uint32_t handle) {
    std::lock_guard lock(mutex_);
    if (queued_.erase(handle) != 0 || inFlight_.erase(handle) != 0) {
        return;
    }
    answered_.erase(handle);
}

std::vector<LookupAnswer> GetnameinfoResolver::TakeAnswers() {
    std::vector<LookupAnswer> arrived;
    std::unordered_set<std::uint32_t> wanted;
    {
        std::lock_guard lock(mutex_);
        if (eventFd_ >= 0) {
            // Resets the counter; a worker signals again when it adds to an empty list.
            std::uint64_t count = 0;
            [[maybe_unused]] const auto ignored = read(eventFd_, &count, sizeof count);
        }
        arrived.swap(answers_);
        wanted.swap(answered_);
    }
    std::erase_if(arrived, [&wanted](const LookupAnswer& answer) {
        return wanted.count(answer.handle) == 0;
    });
    return arrived;
}

int GetnameinfoResolver::NotifyHandle() const {
    return eventFd_;
}

void GetnameinfoResolver::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idleWorkers_;
        workReady_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        --idleWorkers_;
        if (stopping_) {
            return;
        }
        const auto next = queued_.begin();
        LookupAnswer answer{next->first, 0, {}};
        const std::uint32_t address = next->second;
        queued_.erase(next);
        inFlight_.insert(answer.handle);
        lock.unlock();

        try {
            answer.error = lookup_(address, answer.name);
        } catch (...) {
            answer.error = EAI_FAIL;
        }
        if (answer.error == 0 && answer.name.empty()) {
            // An empty name is no name: the row keeps its address.
            answer.error = EAI_NONAME;
        }
        if (answer.error != 0) {
            answer.name.clear();
        }

        lock.lock();
        Deliver(std::move(answer));
    }
}

void GetnameinfoResolver::Deliver(LookupAnswer answer) {
    if (inFlight_.erase(answer.handle) == 0) {
        return;  // cancelled while the lookup ran
    }
    answered_.insert(answer.handle);
    answers_.push_back(std::move(answer));
    if (answers_.size() == 1) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto ignored = write(eventFd_, &one, sizeof one);
    }
}

}  // namespace konnexa

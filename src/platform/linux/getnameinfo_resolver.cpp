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

GetnameinfoResolver::Shared::Shared(ReverseLookup lookupFunction, std::size_t maxQueuedRequests)
    : lookup(std::move(lookupFunction)),
      maxQueued(maxQueuedRequests),
      eventFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

GetnameinfoResolver::Shared::~Shared() {
    if (eventFd >= 0) {
        close(eventFd);
    }
}

GetnameinfoResolver::GetnameinfoResolver(ReverseLookup lookup, std::size_t threadCount,
                                         std::size_t maxQueued, OnShutdown onShutdown)
    : threadCount_(std::max<std::size_t>(threadCount, 1)),
      onShutdown_(onShutdown),
      shared_(std::make_shared<Shared>(std::move(lookup), maxQueued)) {}

GetnameinfoResolver::~GetnameinfoResolver() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->queued.clear();
    }
    shared_->workReady.notify_all();
    // Nothing queued is resolved any more; idle workers end at once, busy ones after their
    // lookup.
    for (auto& worker : workers_) {
        if (onShutdown_ == OnShutdown::WaitForLookups) {
            worker.join();
        } else {
            worker.detach();
        }
    }
}

std::uint32_t GetnameinfoResolver::Start(std::uint32_t address) {
    Shared& shared = *shared_;
    std::lock_guard lock(shared.mutex);
    if (shared.eventFd < 0 || shared.stopping || shared.queued.size() >= shared.maxQueued ||
        shared.nextHandle > std::numeric_limits<std::uint32_t>::max()) {
        return 0;
    }
    const auto handle = static_cast<std::uint32_t>(shared.nextHandle);
    shared.queued.emplace_hint(shared.queued.end(), handle, address);
    SpawnWorkerIfNeeded();
    if (workers_.empty()) {
        // Without a single worker the request would never be answered.
        shared.queued.erase(handle);
        return 0;
    }
    ++shared.nextHandle;
    shared.workReady.notify_one();
    return handle;
}

void GetnameinfoResolver::SpawnWorkerIfNeeded() {
    if (shared_->queued.size() <= shared_->idleWorkers || workers_.size() >= threadCount_) {
        return;
    }
    try {
        workers_.emplace_back([shared = shared_] { shared->Work(); });
    } catch (const std::exception&) {
        // The workers already running take the request later.
    }
}

void GetnameinfoResolver::Cancel(std::uint32_t handle) {
    Shared& shared = *shared_;
    std::lock_guard lock(shared.mutex);
    if (shared.queued.erase(handle) != 0 || shared.inFlight.erase(handle) != 0) {
        return;
    }
    shared.answered.erase(handle);
}

std::vector<LookupAnswer> GetnameinfoResolver::TakeAnswers() {
    Shared& shared = *shared_;
    std::vector<LookupAnswer> arrived;
    std::unordered_set<std::uint32_t> wanted;
    {
        std::lock_guard lock(shared.mutex);
        if (shared.eventFd >= 0) {
            // Resets the counter; a worker signals again when it adds to an empty list.
            std::uint64_t count = 0;
            [[maybe_unused]] const auto ignored = read(shared.eventFd, &count, sizeof count);
        }
        arrived.swap(shared.answers);
        wanted.swap(shared.answered);
    }
    std::erase_if(arrived, [&wanted](const LookupAnswer& answer) {
        return wanted.count(answer.handle) == 0;
    });
    return arrived;
}

int GetnameinfoResolver::NotifyHandle() const {
    return shared_->eventFd;
}

void GetnameinfoResolver::Shared::Work() {
    std::unique_lock lock(mutex);
    for (;;) {
        ++idleWorkers;
        workReady.wait(lock, [this] { return stopping || !queued.empty(); });
        --idleWorkers;
        if (stopping) {
            return;
        }
        const auto next = queued.begin();
        LookupAnswer answer{next->first, 0, {}};
        const std::uint32_t address = next->second;
        queued.erase(next);
        inFlight.insert(answer.handle);
        lock.unlock();

        try {
            answer.error = lookup(address, answer.name);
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
        if (stopping) {
            return;
        }
        Deliver(std::move(answer));
    }
}

void GetnameinfoResolver::Shared::Deliver(LookupAnswer answer) {
    if (inFlight.erase(answer.handle) == 0) {
        return;  // cancelled while the lookup ran
    }
    answered.insert(answer.handle);
    answers.push_back(std::move(answer));
    if (answers.size() == 1) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto ignored = write(eventFd, &one, sizeof one);
    }
}

}  // namespace konnexa

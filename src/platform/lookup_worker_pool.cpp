/*
 * Runs blocking reverse lookups on worker threads that share a single Shared block with the pool.
 * Enqueue files each request under a rising handle and starts a worker while queued requests
 * outnumber idle ones. Work takes the oldest request, moves its handle to inFlight, runs the
 * lookup unlocked, and Deliver files the answer. Cancel removes a handle from whichever stage
 * holds it. TakeAnswers returns only answers whose handles are still in answered. Workers hold
 * their own shared_ptr to Shared, so a detached worker outlives the pool.
 */
#include "platform/lookup_worker_pool.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace konnexa {

LookupWorkerPool::Shared::Shared(ReverseLookup lookupFunction, ErrorCodes errorCodes,
                                 std::size_t maxQueuedRequests)
    : lookup(std::move(lookupFunction)), errors(errorCodes), maxQueued(maxQueuedRequests) {}

LookupWorkerPool::LookupWorkerPool(ReverseLookup lookup, ErrorCodes errors, std::size_t threadCount,
                                   std::size_t maxQueued, OnShutdown onShutdown)
    : threadCount_(std::max<std::size_t>(threadCount, 1)),
      onShutdown_(onShutdown),
      shared_(std::make_shared<Shared>(std::move(lookup), errors, maxQueued)) {}

LookupWorkerPool::~LookupWorkerPool() {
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
            // A detached worker keeps Shared alive through its captured shared_ptr until its
            // lookup returns.
            worker.detach();
        }
    }
}

std::uint32_t LookupWorkerPool::Start(std::uint32_t address) {
    Request request;
    request.address = address;
    return Enqueue(request);
}

std::uint32_t LookupWorkerPool::StartIpv6(const Ipv6Address& address) {
    Request request;
    request.address6 = address;
    request.ipv6 = true;
    return Enqueue(request);
}

void LookupWorkerPool::SetIpv6Lookup(ReverseLookup6 lookup6) {
    std::lock_guard lock(shared_->mutex);
    shared_->lookup6 = std::move(lookup6);
}

std::uint32_t LookupWorkerPool::Enqueue(const Request& request) {
    Shared& shared = *shared_;
    std::lock_guard lock(shared.mutex);
    if (request.ipv6 && !shared.lookup6) {
        return 0;
    }
    // 0 means refused; handles start at 1 and end at the uint32 maximum, so no handle is 0 or
    // reused, and the 64-bit counter lets the check see the end.
    if (!shared.answersWaiting.Valid() || shared.stopping ||
        shared.queued.size() >= shared.maxQueued ||
        shared.nextHandle > std::numeric_limits<std::uint32_t>::max()) {
        return 0;
    }
    const auto handle = static_cast<std::uint32_t>(shared.nextHandle);
    // Handles only rise, so the new entry always belongs at the end and the hint finds its place
    // at once.
    shared.queued.emplace_hint(shared.queued.end(), handle, request);
    SpawnWorkerIfNeeded();
    if (workers_.empty()) {
        // Without a single worker the request would never be answered.
        shared.queued.erase(handle);
        return 0;
    }
    // The counter advances only once a worker exists, so a refused request uses no handle.
    ++shared.nextHandle;
    shared.workReady.notify_one();
    return handle;
}

void LookupWorkerPool::SpawnWorkerIfNeeded() {
    // A thread starts only when queued requests exceed idle workers: with 2 idle and 3 queued, one
    // more starts, up to threadCount_.
    if (shared_->queued.size() <= shared_->idleWorkers || workers_.size() >= threadCount_) {
        return;
    }
    try {
        workers_.emplace_back([shared = shared_] { shared->Work(); });
    } catch (const std::exception&) {
        // The workers already running take the request later.
    }
}

void LookupWorkerPool::Cancel(std::uint32_t handle) {
    Shared& shared = *shared_;
    std::lock_guard lock(shared.mutex);
    // A handle sits in at most one of queued, inFlight and answered; leaving inFlight makes
    // Deliver drop the answer when the lookup ends.
    if (shared.queued.erase(handle) != 0 || shared.inFlight.erase(handle) != 0) {
        return;
    }
    shared.answered.erase(handle);
}

std::vector<LookupAnswer> LookupWorkerPool::TakeAnswers() {
    Shared& shared = *shared_;
    std::vector<LookupAnswer> arrived;
    std::unordered_set<std::uint32_t> wanted;
    {
        std::lock_guard lock(shared.mutex);
        // A worker raises it again when it adds to an empty list.
        shared.answersWaiting.Clear();
        arrived.swap(shared.answers);
        wanted.swap(shared.answered);
    }
    // Answers cancelled after delivery are dropped here, since Cancel removed their handles from
    // answered.
    std::erase_if(arrived, [&wanted](const LookupAnswer& answer) {
        return wanted.count(answer.handle) == 0;
    });
    return arrived;
}

const Notification* LookupWorkerPool::Notifier() const {
    return &shared_->answersWaiting;
}

void LookupWorkerPool::SetAnswerHook(AnswerHook hook) {
    std::lock_guard lock(shared_->mutex);
    shared_->hook = std::move(hook);
}

void LookupWorkerPool::Shared::Work() {
    std::unique_lock lock(mutex);
    for (;;) {
        // idleWorkers counts the threads waiting here, which SpawnWorkerIfNeeded compares with the
        // queue.
        ++idleWorkers;
        workReady.wait(lock, [this] { return stopping || !queued.empty(); });
        --idleWorkers;
        if (stopping) {
            return;
        }
        // The map is ordered by handle, so the oldest request is served first.
        const auto next = queued.begin();
        LookupAnswer answer{next->first, 0, {}};
        const Request request = next->second;
        // Set before any IPv6 request was queued; copied so that the lookup runs unlocked.
        const ReverseLookup6 lookupIpv6 = request.ipv6 ? lookup6 : ReverseLookup6();
        queued.erase(next);
        inFlight.insert(answer.handle);
        lock.unlock();

        try {
            answer.error = request.ipv6 ? lookupIpv6(request.address6, answer.name)
                                        : lookup(request.address, answer.name);
        } catch (...) {
            // A throwing lookup becomes errors.failed, so the worker thread survives.
            answer.error = errors.failed;
        }
        if (answer.error == 0 && answer.name.empty()) {
            // An empty name is no name: the row keeps its address.
            answer.error = errors.noName;
        }
        if (answer.error != 0) {
            answer.name.clear();
        }

        lock.lock();
        // After a stop the answer is dropped, and the unique_lock releases the mutex on return.
        if (stopping) {
            return;
        }
        Deliver(std::move(answer));
    }
}

void LookupWorkerPool::Shared::Deliver(LookupAnswer answer) {
    if (inFlight.erase(answer.handle) == 0) {
        return;  // cancelled while the lookup ran
    }
    answered.insert(answer.handle);
    // The hook runs with the mutex held, so it must not call back into the pool.
    if (hook) {
        hook(answer);
    }
    answers.push_back(std::move(answer));
    // The notification is raised only when the list goes from empty to one answer; TakeAnswers
    // clears it when emptying the list, so one raise covers many answers.
    if (answers.size() == 1) {
        answersWaiting.Raise();
    }
}

}  // namespace konnexa

#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/notification.h"
#include "platform/reverse_resolver.h"

namespace konnexa {

// Looks up the host name of an IPv4 address (network byte order). Returns 0 and sets name, or
// a nonzero error code of the system's name service. May block for as long as that takes.
using ReverseLookup = std::function<int(std::uint32_t address, std::string& name)>;
// The same for an IPv6 address with its zone.
using ReverseLookup6 = std::function<int(const Ipv6Address& address, std::string& name)>;

// Reverse lookups on a small pool of worker threads, so that the caller never waits for the
// name service. Workers are started on demand, at most threadCount of them; requests beyond
// that wait in a queue of at most maxQueued entries. Answers wait until the owner takes them;
// the notification (Notifier) is raised while any wait. The blocking lookup is the platform's.
//
// Start, Cancel, TakeAnswers and Notifier may be called from any thread, but answers are
// meant to be taken on the one thread that owns the requests.
class LookupWorkerPool : public ReverseResolver {
public:
    static constexpr std::size_t kDefaultThreadCount = 4;
    static constexpr std::size_t kDefaultMaxQueued = 100'000;

    // The name service's codes for the answers the pool makes up itself.
    struct ErrorCodes {
        int noName = 0;  // a lookup that succeeded without a name
        int failed = 0;  // a lookup that threw
    };

    // What the destructor does about lookups that are under way. A name service that does not
    // answer can hold a lookup for many seconds; the program's own resolver abandons them so
    // that closing never waits for the network. Waiting suits lookups that reach into objects
    // the owner destroys next.
    enum class OnShutdown { WaitForLookups, AbandonLookups };

    // Told of every answer as it is queued, on the worker's thread: a window that takes its
    // answers as messages posts one here.
    using AnswerHook = std::function<void(const LookupAnswer& answer)>;

    LookupWorkerPool(ReverseLookup lookup, ErrorCodes errors,
                     std::size_t threadCount = kDefaultThreadCount,
                     std::size_t maxQueued = kDefaultMaxQueued,
                     OnShutdown onShutdown = OnShutdown::WaitForLookups);
    // Stops the workers without resolving what is still queued.
    ~LookupWorkerPool() override;

    LookupWorkerPool(const LookupWorkerPool&) = delete;
    LookupWorkerPool& operator=(const LookupWorkerPool&) = delete;

    std::uint32_t Start(std::uint32_t address) override;
    // Refused (0) until an IPv6 lookup has been set.
    std::uint32_t StartIpv6(const Ipv6Address& address) override;
    void Cancel(std::uint32_t handle) override;
    std::vector<LookupAnswer> TakeAnswers() override;
    const Notification* Notifier() const override;

    void SetAnswerHook(AnswerHook hook);
    // The blocking lookup of IPv6 addresses; set before the first StartIpv6.
    void SetIpv6Lookup(ReverseLookup6 lookup6);

private:
    // One queued request, of either family.
    struct Request {
        std::uint32_t address = 0;
        Ipv6Address address6;
        bool ipv6 = false;
    };

    std::uint32_t Enqueue(const Request& request);

    // Everything the workers touch; an abandoned worker keeps it alive until its lookup ends.
    struct Shared {
        Shared(ReverseLookup lookupFunction, ErrorCodes errorCodes, std::size_t maxQueuedRequests);

        void Work();
        void Deliver(LookupAnswer answer);

        const ReverseLookup lookup;
        ReverseLookup6 lookup6;
        const ErrorCodes errors;
        const std::size_t maxQueued;
        const Notification answersWaiting;

        std::mutex mutex;
        std::condition_variable workReady;
        bool stopping = false;
        std::uint64_t nextHandle = 1;
        std::size_t idleWorkers = 0;
        // Handles rise with every start, so the map's order is the order of arrival.
        std::map<std::uint32_t, Request> queued;  // by handle
        std::unordered_set<std::uint32_t> inFlight;
        std::vector<LookupAnswer> answers;
        // Handles in answers that are still wanted; a cancel removes its handle here.
        std::unordered_set<std::uint32_t> answered;
        AnswerHook hook;
    };

    void SpawnWorkerIfNeeded();

    const std::size_t threadCount_;
    const OnShutdown onShutdown_;
    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> workers_;
};

}  // namespace konnexa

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

#include "platform/reverse_resolver.h"

namespace konnexa {

// Looks up the host name of an IPv4 address (network byte order). Returns 0 and sets name, or
// a nonzero error code (an EAI_* value). May block for as long as the name service takes.
using ReverseLookup = std::function<int(std::uint32_t address, std::string& name)>;

// The system's name service: getnameinfo with NI_NAMEREQD.
int SystemReverseLookup(std::uint32_t address, std::string& name);

// Reverse lookups on a small pool of worker threads, so that the caller never waits for the
// name service. Workers are started on demand, at most threadCount of them; requests beyond
// that wait in a queue of at most maxQueued entries. Answers wait until the owner takes them;
// an eventfd (NotifyHandle) is readable while any wait.
//
// Start, Cancel, TakeAnswers and NotifyHandle may be called from any thread, but answers are
// meant to be taken on the one thread that owns the requests.
class GetnameinfoResolver : public ReverseResolver {
public:
    static constexpr std::size_t kDefaultThreadCount = 4;
    static constexpr std::size_t kDefaultMaxQueued = 100'000;

    // What the destructor does about lookups that are under way. A name service that does not
    // answer can hold a lookup for many seconds; the program's own resolver abandons them so
    // that closing never waits for the network. Waiting suits lookups that reach into objects
    // the owner destroys next.
    enum class OnShutdown { WaitForLookups, AbandonLookups };

    explicit GetnameinfoResolver(ReverseLookup lookup = SystemReverseLookup,
                                 std::size_t threadCount = kDefaultThreadCount,
                                 std::size_t maxQueued = kDefaultMaxQueued,
                                 OnShutdown onShutdown = OnShutdown::WaitForLookups);
    // Stops the workers without resolving what is still queued.
    ~GetnameinfoResolver() override;

    GetnameinfoResolver(const GetnameinfoResolver&) = delete;
    GetnameinfoResolver& operator=(const GetnameinfoResolver&) = delete;

    std::uint32_t Start(std::uint32_t address) override;
    void Cancel(std::uint32_t handle) override;
    std::vector<LookupAnswer> TakeAnswers() override;
    int NotifyHandle() const override;

private:
    // Everything the workers touch; an abandoned worker keeps it alive until its lookup ends.
    struct Shared {
        Shared(ReverseLookup lookupFunction, std::size_t maxQueuedRequests);
        ~Shared();

        void Work();
        void Deliver(LookupAnswer answer);

        const ReverseLookup lookup;
        const std::size_t maxQueued;
        const int eventFd;

        std::mutex mutex;
        std::condition_variable workReady;
        bool stopping = false;
        std::uint64_t nextHandle = 1;
        std::size_t idleWorkers = 0;
        // Handles rise with every start, so the map's order is the order of arrival.
        std::map<std::uint32_t, std::uint32_t> queued;  // handle -> address
        std::unordered_set<std::uint32_t> inFlight;
        std::vector<LookupAnswer> answers;
        // Handles in answers that are still wanted; a cancel removes its handle here.
        std::unordered_set<std::uint32_t> answered;
    };

    void SpawnWorkerIfNeeded();

    const std::size_t threadCount_;
    const OnShutdown onShutdown_;
    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> workers_;
};

}  // namespace konnexa

#pragma once

#include <netdb.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/lookup_worker_pool.h"

namespace konnexa {

// The system's name service: getnameinfo with NI_NAMEREQD.
int SystemReverseLookup(std::uint32_t address, std::string& name);
// The same for an IPv6 address, its zone in the scope id.
int SystemReverseLookup6(const Ipv6Address& address, std::string& name);

// The worker pool over getnameinfo, answering with its EAI_* codes.
class GetnameinfoResolver : public LookupWorkerPool {
public:
    explicit GetnameinfoResolver(ReverseLookup lookup = SystemReverseLookup,
                                 std::size_t threadCount = kDefaultThreadCount,
                                 std::size_t maxQueued = kDefaultMaxQueued,
                                 OnShutdown onShutdown = OnShutdown::WaitForLookups)
        : LookupWorkerPool(std::move(lookup), {EAI_NONAME, EAI_FAIL}, threadCount, maxQueued,
                           onShutdown) {}
};

}  // namespace konnexa

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ipv6_address.h"
#include "platform/notification.h"

namespace konnexa {

// The answer to one started reverse lookup. error is 0 on success; name is then the host name.
struct LookupAnswer {
    std::uint32_t handle = 0;
    int error = 0;
    std::string name;

    friend bool operator==(const LookupAnswer&, const LookupAnswer&) = default;
};

// Asynchronous reverse lookups of IPv4 and IPv6 addresses. Start never blocks. Every started
// request is answered exactly once unless it was cancelled first; answers are collected on the
// caller's thread with TakeAnswers, which the owner calls when the notification is raised.
class ReverseResolver {
public:
    virtual ~ReverseResolver() = default;

    // Starts a lookup of an address in network byte order. Returns a nonzero handle, or 0 when
    // the request cannot be started now.
    virtual std::uint32_t Start(std::uint32_t address) = 0;
    // The same for an IPv6 address; a resolver without IPv6 lookups refuses them all.
    virtual std::uint32_t StartIpv6(const Ipv6Address& /*address*/) { return 0; }

    // Withdraws a request: its answer is never delivered. Unknown or answered handles are
    // ignored.
    virtual void Cancel(std::uint32_t handle) = 0;

    // The answers that have arrived since the last call, oldest first.
    virtual std::vector<LookupAnswer> TakeAnswers() = 0;

    // Raised while answers wait; null when the resolver has none.
    virtual const Notification* Notifier() const = 0;
};

}  // namespace konnexa

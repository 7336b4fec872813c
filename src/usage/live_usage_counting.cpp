#include "usage/live_usage_counting.h"

#include <exception>
#include <optional>

namespace konnexa {

LiveUsageCounting::LiveUsageCounting(ConnectionMonitor& monitor, EndpointTableSource& endpoints,
                                     ConnectionEndSource& ends, ProcessSource& processes)
    : monitor_(monitor), endpoints_(endpoints), ends_(ends), counter_(processes) {
    endpoints.SetTrafficWanted(true);
    endsTold_ = ends_.Start();
    monitor_.TcpTablesRead = [this](const TcpEndpointSnapshot* tcp,
                                    const Tcp6EndpointSnapshot* tcp6) {
        // The list may leave IPv6 out; the counting counts it all the same.
        std::optional<Tcp6EndpointSnapshot> ownTcp6;
        if (tcp6 == nullptr && !monitor_.switches.showIpv6) {
            ownTcp6 = endpoints_.ReadTcp6Endpoints();
            tcp6 = ownTcp6 ? &*ownTcp6 : nullptr;
        }
        Count(tcp, tcp6);
    };
}

void LiveUsageCounting::CountWithoutList() {
    // A table that cannot be read is not read: the counting runs unseen, and the list's own
    // refresh tells the failure.
    std::optional<TcpEndpointSnapshot> tcp;
    std::optional<Tcp6EndpointSnapshot> tcp6;
    try {
        tcp = endpoints_.ReadTcpEndpoints();
    } catch (const std::exception&) {
        tcp.reset();
    }
    try {
        tcp6 = endpoints_.ReadTcp6Endpoints();
    } catch (const std::exception&) {
        tcp6.reset();
    }
    Count(tcp ? &*tcp : nullptr, tcp6 ? &*tcp6 : nullptr);
}

void LiveUsageCounting::Count(const TcpEndpointSnapshot* tcp, const Tcp6EndpointSnapshot* tcp6) {
    const std::int64_t now = monitor_.clock ? monitor_.clock() : SteadyMilliseconds();
    counter_.Refresh({now, tcp, tcp6, ends_.TakeEnds()});
}

LiveUsageCounting::~LiveUsageCounting() {
    monitor_.TcpTablesRead = nullptr;
}

}  // namespace konnexa

#include "usage/live_usage_counting.h"

namespace konnexa {

LiveUsageCounting::LiveUsageCounting(ConnectionMonitor& monitor, EndpointTableSource& endpoints,
                                     ConnectionEndSource& ends, ProcessSource& processes)
    : monitor_(monitor), ends_(ends), counter_(processes) {
    endpoints.SetTrafficWanted(true);
    endsTold_ = ends_.Start();
    monitor_.TcpTablesRead = [this](const TcpEndpointSnapshot* tcp,
                                    const Tcp6EndpointSnapshot* tcp6) {
        const std::int64_t now = monitor_.clock ? monitor_.clock() : SteadyMilliseconds();
        counter_.Refresh({now, tcp, tcp6, ends_.TakeEnds()});
    };
}

LiveUsageCounting::~LiveUsageCounting() {
    monitor_.TcpTablesRead = nullptr;
}

}  // namespace konnexa

#pragma once

#include "monitor/connection_monitor.h"
#include "platform/connection_end_source.h"
#include "platform/endpoint_table_source.h"
#include "platform/process_source.h"
#include "usage/usage_counter.h"

namespace konnexa {

// Counts the usage of every program at each refresh of a connection monitor, from the TCP
// tables the refresh reads and the connection ends the platform told since the refresh before;
// the tables are read once for both, and the IPv6 TCP table by the counting itself while the
// list leaves IPv6 out. For as long as it lives, the monitor's TCP rows carry their
// traffic: whoever switches the figures of the source off for the view must leave them on while
// this counts.
class LiveUsageCounting {
public:
    LiveUsageCounting(ConnectionMonitor& monitor, EndpointTableSource& endpoints,
                      ConnectionEndSource& ends, ProcessSource& processes);
    ~LiveUsageCounting();
    LiveUsageCounting(const LiveUsageCounting&) = delete;
    LiveUsageCounting& operator=(const LiveUsageCounting&) = delete;

    // Reads the TCP tables and counts them, for a refresh that does not refresh the list; a
    // table that cannot be read now (also one whose read throws) keeps what its connections
    // had, and the ends are counted all the same.
    void CountWithoutList();

    UsageCounter& Counter() { return counter_; }
    const UsageCounter& Counter() const { return counter_; }
    // Whether the platform tells the ends of connections; without, a closed connection counts
    // with the figures of its last refresh.
    bool EndsTold() const { return endsTold_; }

private:
    void Count(const TcpEndpointSnapshot* tcp, const Tcp6EndpointSnapshot* tcp6);

    ConnectionMonitor& monitor_;
    EndpointTableSource& endpoints_;
    ConnectionEndSource& ends_;
    UsageCounter counter_;
    bool endsTold_ = false;
};

}  // namespace konnexa

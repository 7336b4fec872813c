/*
 * Fake implementations of the platform seams. Tests script what the system reports and afterwards
 * inspect what the code asked of it. Tests set public fields before a run (result codes, names,
 * availability flags) and read public counters and call lists after it. The endpoint source serves
 * queued snapshots per table, the resolver keeps handles pending until the test answers them, and
 * the table and statistics fakes use a result code to decide whether their data is copied out.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace konnexa::testing {

// A TCP row with the traffic figures a source that reads them gives.
inline TcpEndpointRow WithTraffic(TcpEndpointRow row, std::uint64_t sent, std::uint64_t received) {
    // The row is taken by value and the changed copy is returned, so one base row can be given
    // different figures in several calls.
    row.bytesSent = sent;
    row.bytesReceived = received;
    row.trafficKnown = true;
    return row;
}

// Hands out scripted snapshots, one per read. Once the script has run dry the last snapshot
// handed out is repeated until another one is pushed; before the first push (or for a scripted
// nullopt) the read fails.
class FakeEndpointSource : public EndpointTableSource {
public:
    // Pushing an empty optional makes the read that reaches it fail. It then becomes the last
    // snapshot, so later reads keep failing until something else is pushed.
    void PushTcp(std::optional<TcpEndpointSnapshot> snapshot) {
        tcp_.queued.push_back(std::move(snapshot));
    }
    void PushUdp(std::optional<UdpEndpointSnapshot> snapshot) {
        udp_.queued.push_back(std::move(snapshot));
    }
    // The IPv6 tables start as empty tables that read well.
    void PushTcp6(std::optional<Tcp6EndpointSnapshot> snapshot) {
        tcp6_.queued.push_back(std::move(snapshot));
    }
    void PushUdp6(std::optional<Udp6EndpointSnapshot> snapshot) {
        udp6_.queued.push_back(std::move(snapshot));
    }

    // Every call is counted, failing ones included, so tests can check how often a table was read.
    std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() override {
        ++tcpReads;
        return Next(tcp_);
    }
    std::optional<UdpEndpointSnapshot> ReadUdpEndpoints() override {
        ++udpReads;
        return Next(udp_);
    }
    std::optional<Tcp6EndpointSnapshot> ReadTcp6Endpoints() override {
        ++tcp6Reads;
        return Next(tcp6_);
    }
    std::optional<Udp6EndpointSnapshot> ReadUdp6Endpoints() override {
        ++udp6Reads;
        return Next(udp6_);
    }
    // A scope id with no entry in zoneNames comes back as its decimal number, e.g. 7 gives "7".
    std::string ZoneName(std::uint32_t scopeId) override {
        const auto found = zoneNames.find(scopeId);
        return found != zoneNames.end() ? found->second : std::to_string(scopeId);
    }

    // Only stores the wish. Traffic() returns the traffic field whatever was asked here.
    void SetTrafficWanted(bool wanted) override { trafficWanted = wanted; }
    TrafficAvailability Traffic() const override { return traffic; }

    int tcpReads = 0;
    int udpReads = 0;
    int tcp6Reads = 0;
    int udp6Reads = 0;
    std::map<std::uint32_t, std::string> zoneNames;
    bool trafficWanted = false;
    TrafficAvailability traffic = TrafficAvailability::Available;

private:
    template <typename Snapshot>
    struct Script {
        // Entries are consumed front first, one per read.
        std::deque<std::optional<Snapshot>> queued;
        // Holds the snapshot most recently taken from the queue, so it can be handed out again
        // once the queue is empty.
        std::optional<Snapshot> last;
    };

    // Takes the front of the queue into last when there is one and returns last in either case.
    // After PushTcp(A) and PushTcp(B), reads give A, B, B, B; with nothing ever pushed, last is
    // nullopt and every read fails.
    template <typename Snapshot>
    static std::optional<Snapshot> Next(Script<Snapshot>& script) {
        if (!script.queued.empty()) {
            script.last = std::move(script.queued.front());
            script.queued.pop_front();
        }
        return script.last;
    }

    Script<TcpEndpointSnapshot> tcp_;
    Script<UdpEndpointSnapshot> udp_;
    // Brace initialisation gives these scripts an empty queue and an engaged, empty snapshot as
    // last, which is why IPv6 reads succeed with no rows until something is pushed.
    Script<Tcp6EndpointSnapshot> tcp6_{{}, Tcp6EndpointSnapshot{}};
    Script<Udp6EndpointSnapshot> udp6_{{}, Udp6EndpointSnapshot{}};
};

// Records every request; the test decides which answers arrive and when.
class FakeReverseResolver : public ReverseResolver {
public:
    // Handles come from one counter shared by both address families, starting at 1 and rising by
    // one per accepted request. 0 is what a refused start returns.
    std::uint32_t Start(std::uint32_t address) override {
        if (refuseStarts) {
            return 0;
        }
        const std::uint32_t handle = nextHandle_++;
        started.emplace_back(handle, address);
        pending_.insert(handle);
        return handle;
    }
    std::uint32_t StartIpv6(const Ipv6Address& address) override {
        if (refuseStarts) {
            return 0;
        }
        const std::uint32_t handle = nextHandle_++;
        started6.emplace_back(handle, address);
        pending_.insert(handle);
        return handle;
    }

    // Every handle passed in is recorded, even unknown or already answered ones. Removing it from
    // pending makes a later Answer for it return false.
    void Cancel(std::uint32_t handle) override {
        cancelled.push_back(handle);
        pending_.erase(handle);
    }

    // Hands over all queued answers and leaves the queue empty, so each answer is delivered once.
    std::vector<LookupAnswer> TakeAnswers() override { return std::exchange(answers_, {}); }

    const Notification* Notifier() const override { return nullptr; }

    // Queues the answer of a started, uncancelled request; returns false for any other handle.
    bool Answer(std::uint32_t handle, int error, std::string name) {
        // A handle is erased from pending before its answer is queued, so a second Answer for the
        // same handle returns false.
        if (pending_.erase(handle) == 0) {
            return false;
        }
        answers_.push_back({handle, error, std::move(name)});
        return true;
    }

    bool IsPending(std::uint32_t handle) const { return pending_.count(handle) != 0; }

    bool refuseStarts = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> started;  // handle, address
    std::vector<std::pair<std::uint32_t, Ipv6Address>> started6;
    std::vector<std::uint32_t> cancelled;

private:
    std::uint32_t nextHandle_ = 1;
    std::set<std::uint32_t> pending_;
    std::vector<LookupAnswer> answers_;
};

class FakeServiceNames : public ServiceNameSource {
public:
    // protocol in upper case, as the monitor asks.
    void Add(std::uint16_t port, std::string protocol, std::string name) {
        // The key is the port plus the exact protocol text, so "tcp" and "TCP" are different
        // entries. A later Add for the same key replaces the name.
        names_[{port, std::move(protocol)}] = std::move(name);
    }

    // Counts each lookup, hit or miss, so tests can check how often names were asked for.
    std::optional<std::string> ServiceName(std::uint16_t port, std::string_view protocol) override {
        ++lookups;
        auto found = names_.find({port, std::string(protocol)});
        if (found == names_.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    int lookups = 0;

private:
    std::map<std::pair<std::uint16_t, std::string>, std::string> names_;
};

// Hands out the ends pushed since the last take.
class FakeConnectionEndSource : public ConnectionEndSource {
public:
    // Push adds an end to the waiting batch, and Lose adds to that batch's lost count.
    void Push(ConnectionEnd end) { waiting_.ends.push_back(end); }
    void Lose(std::uint64_t count) { waiting_.lost += count; }

    // Counts every attempt and returns startable, so a test can make starting fail.
    bool Start() override {
        ++starts;
        return startable;
    }
    // Swaps in a default-constructed batch, so the next take returns only what was pushed or lost
    // after this one.
    ConnectionEnds TakeEnds() override { return std::exchange(waiting_, {}); }

    bool startable = true;
    int starts = 0;

private:
    ConnectionEnds waiting_;
};

class FakeProcessSource : public ProcessSource {
public:
    // Replaces any image already held under that pid.
    void Add(std::uint32_t pid, ProcessImage image) { images_[pid] = std::move(image); }
    void Remove(std::uint32_t pid) { images_.erase(pid); }

    // Counts each lookup, found or not, and returns a copy of the stored image.
    std::optional<ProcessImage> ProcessImageOf(std::uint32_t pid) override {
        ++lookups;
        auto found = images_.find(pid);
        if (found == images_.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    int lookups = 0;

private:
    std::map<std::uint32_t, ProcessImage> images_;
};

class FakeHostSystem : public HostSystem {
public:
    std::string HostName() override { return hostName; }
    // Starts and stops are counted separately, so a test can check that they pair up. The return
    // value comes from socketLayerStarts.
    bool StartSocketLayer() override {
        ++starts;
        return socketLayerStarts;
    }
    void StopSocketLayer() override { ++stops; }
    // Records each request with its name and enable flag and reports success every time.
    bool EnablePrivilege(std::string_view name, bool enable) override {
        privileges.emplace_back(std::string(name), enable);
        return true;
    }

    std::string hostName = "testhost";
    bool socketLayerStarts = true;
    int starts = 0;
    int stops = 0;
    std::vector<std::pair<std::string, bool>> privileges;
};

class FakeConnectionCloser : public ConnectionCloser {
public:
    // Both address families record the row they were given and return the same shared result code.
    std::uint32_t SetTcpEntry(const MibTcpRow& row) override {
        calls.push_back(row);
        return result;
    }
    std::uint32_t SetTcp6Entry(const MibTcp6Row& row) override {
        calls6.push_back(row);
        return result;
    }
    bool CanCloseIpv6() const override { return closesIpv6; }

    std::uint32_t result = 0;
    bool closesIpv6 = true;
    std::vector<MibTcpRow> calls;
    std::vector<MibTcp6Row> calls6;
};

// Hands out the tables it holds; a nonzero result code makes that table's read fail.
class FakeNetworkTables : public NetworkTableSource {
public:
    template <typename Row>
    struct Table {
        std::vector<Row> rows;
        std::uint32_t result = 0;
        int reads = 0;

        // The output is cleared first, so a failing read leaves the caller an empty vector rather
        // than rows from an earlier call.
        std::uint32_t Read(std::vector<Row>& out) {
            ++reads;
            out.clear();
            // Rows are copied only when result is 0. Any other code is returned as it is, with
            // nothing filled in.
            if (result == 0) {
                out = rows;
            }
            return result;
        }
    };

    std::uint32_t GetIfTable(std::vector<MibIfRow>& table) override { return ifTable.Read(table); }
    std::uint32_t GetIpNetTable(std::vector<MibIpNetRow>& table) override {
        return arpTable.Read(table);
    }
    std::uint32_t GetIpAddrTable(std::vector<MibIpAddrRow>& table) override {
        return addressTable.Read(table);
    }
    std::uint32_t GetIpForwardTable(std::vector<MibIpForwardRow>& table) override {
        return routeTable.Read(table);
    }

    std::uint32_t GetIpv6NetTable(std::vector<MibIpNetRow2>& table) override {
        return neighborTable6.Read(table);
    }
    std::uint32_t GetIpv6AddrTable(std::vector<MibUnicastIpAddressRow>& table) override {
        return addressTable6.Read(table);
    }
    std::uint32_t GetIpv6ForwardTable(std::vector<MibIpForwardRow2>& table) override {
        return routeTable6.Read(table);
    }
    // Interfaces with a name; any other index is shown as its number.
    std::string ZoneName(std::uint32_t interfaceIndex) override {
        const auto found = interfaceNames.find(interfaceIndex);
        return found != interfaceNames.end() ? found->second : std::to_string(interfaceIndex);
    }

    Table<MibIfRow> ifTable;
    Table<MibIpNetRow> arpTable;
    Table<MibIpAddrRow> addressTable;
    Table<MibIpForwardRow> routeTable;
    Table<MibIpNetRow2> neighborTable6;
    Table<MibUnicastIpAddressRow> addressTable6;
    Table<MibIpForwardRow2> routeTable6;
    std::map<std::uint32_t, std::string> interfaceNames;
};

// Hands out the counter records it holds; a nonzero result code makes that read fail.
class FakeNetworkStatistics : public NetworkStatisticsSource {
public:
    template <typename Record>
    struct Counters {
        Record record{};
        std::uint32_t result = 0;
        int reads = 0;

        // Unlike Table::Read, a failing read leaves out exactly as the caller passed it.
        std::uint32_t Read(Record& out) {
            ++reads;
            if (result == 0) {
                out = record;
            }
            return result;
        }
    };

    std::uint32_t GetIpStatistics(MibIpStats& stats) override { return ip.Read(stats); }
    std::uint32_t GetIcmpStatistics(MibIcmp& stats) override { return icmp.Read(stats); }
    std::uint32_t GetTcpStatistics(MibTcpStats& stats) override { return tcp.Read(stats); }
    std::uint32_t GetUdpStatistics(MibUdpStats& stats) override { return udp.Read(stats); }

    Counters<MibIpStats> ip;
    Counters<MibIcmp> icmp;
    Counters<MibTcpStats> tcp;
    Counters<MibUdpStats> udp;

    // The IPv6 counters; SetIpv6Kept(false) takes them away, as a machine without IPv6 does.
    bool GetIpv6Statistics(MibIpStats& stats) override { return ip6.Read(stats) == 0; }
    bool GetIcmpv6Statistics(MibIcmp& stats) override { return icmp6.Read(stats) == 0; }
    bool GetUdpv6Statistics(MibUdpStats& stats) override { return udp6.Read(stats) == 0; }
    // false sets result 1 on the three IPv6 counters and true sets 0. The IPv4 counters are left
    // untouched.
    void SetIpv6Kept(bool kept) {
        const std::uint32_t result = kept ? 0 : 1;
        ip6.result = result;
        icmp6.result = result;
        udp6.result = result;
    }

    Counters<MibIpStats> ip6;
    Counters<MibIcmp> icmp6;
    Counters<MibUdpStats> udp6;
};

}  // namespace konnexa::testing

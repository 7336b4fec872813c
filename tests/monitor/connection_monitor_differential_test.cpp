// Runs ConnectionMonitor and the plain reference side by side over random histories of the
// socket tables and of the user's switches, and checks after every step that both lists agree
// in every cell, image and record, and that every row's tag for grouping matches its record.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "monitor/connection_monitor.h"
#include "monitor/process_groups.h"
#include "monitor_test_support.h"
#include "reference_connection_list.h"

namespace konnexa {
namespace {

using testing::CurrentTables;
using testing::FakeProcessSource;
using testing::FakeReverseResolver;
using testing::FakeServiceNames;
using testing::ReferenceConnectionList;
using testing::ReferenceRecord;

// Drives one random history. Each step changes the switches and the tables in the same way for the
// monitor under test and for the reference list. Both read one shared table source, service names
// and processes, but each has its own resolver, so their lookups can be compared.
class History {
public:
    // crowded: so few addresses and ports that many rows share each key.
    History(unsigned seed, bool crowded) : random_(seed), crowded_(crowded) {
        services_.Add(22, "TCP", "ssh");
        services_.Add(80, "TCP", "http");
        services_.Add(443, "TCP", "https");
        services_.Add(5000, "UDP", "upnp");
        processes_.Add(100, {"sshd", "/usr/sbin/sshd"});
        processes_.Add(200, {"firefox", ""});
        processes_.Add(300, {"evil\nname", "/tmp/bad\x1b[2J"});
        // Pid 99999 in the pool has no entry here, so some rows belong to no known process, and
        // pid 200 has an empty path.
        processes_.Add(4242, {"ABHÖR", "/opt/ÄÖ/bin"});
        monitor_.LocalHostName = reference_.LocalHostName = "testhost";
    }

    ::testing::AssertionResult Run(int steps) {
        for (int step = 0; step < steps; ++step) {
            ChangeSwitches();
            ChangeTables();
            // The same rebuild flag goes to both sides: always when the monitor's list is empty,
            // otherwise with a 2% chance.
            const bool rebuild = monitor_.List().Empty() || Chance(0.02);
            monitor_.UpdateConnectionList(rebuild);
            reference_.UpdateConnectionList(rebuild);
            // The change flags set by ChangeSwitches hold for one refresh only, so they are
            // cleared on both sides after it.
            monitor_.NamesChanged = reference_.NamesChanged = false;
            monitor_.AllEndpointsChanged = reference_.AllEndpointsChanged = false;
            if (auto same = Same(); !same) {
                return same << " after the refresh of step " << step;
            }
            // The lists are compared twice each step, so a difference is tied either to the
            // refresh or to the answers to lookups.
            Answer();
            if (auto same = Same(); !same) {
                return same << " after the answers of step " << step;
            }
        }
        return ::testing::AssertionSuccess();
    }

    std::size_t MostRows() const { return mostRows_; }

private:
    bool Chance(double probability) { return std::bernoulli_distribution(probability)(random_); }

    template <typename T>
    const T& Pick(const std::vector<T>& pool) {
        // Draws an index from 0 to size-1, so the pool must not be empty; Pick(tcp_) is only
        // called after checking that.
        return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random_)];
    }

    std::uint32_t RandomState() {
        // Half the time established; otherwise any state from 1 to 13, which can also be
        // established.
        return Chance(0.5) ? kTcpStateEstablished
                           : std::uniform_int_distribution<std::uint32_t>(1, 13)(random_);
    }

    void ChangeSwitches() {
        // Each switch flips on both sides at once, each with a 6% chance per step.
        if (Chance(0.06)) {
            monitor_.switches.allEndpoints = reference_.switches.allEndpoints =
                !monitor_.switches.allEndpoints;
            monitor_.AllEndpointsChanged = reference_.AllEndpointsChanged = true;
        }
        if (Chance(0.06)) {
            monitor_.switches.byName = reference_.switches.byName = !monitor_.switches.byName;
            monitor_.NamesChanged = reference_.NamesChanged = true;
        }
        if (Chance(0.06)) {
            monitor_.switches.showUdp = reference_.switches.showUdp = !monitor_.switches.showUdp;
            // Turning UDP off deletes the UDP rows from both lists.
            if (!monitor_.switches.showUdp) {
                monitor_.DeleteUdpRows();
                reference_.DeleteUdpRows();
            }
        }
        if (Chance(0.1)) {
            // Both resolvers refuse or accept new lookups together, so both sides see the same
            // outcome when a lookup starts.
            monitorResolver_.refuseStarts = referenceResolver_.refuseStarts =
                !monitorResolver_.refuseStarts;
        }
        // The count is read once; the sort keeps it, and the delete below picks its row within it.
        const std::size_t count = monitor_.List().Count();
        if (count > 1 && Chance(0.1)) {
            // A sort of the list by some column.
            std::vector<std::size_t> order(count);
            std::iota(order.begin(), order.end(), std::size_t{0});
            // One shuffled permutation is applied to both lists, as a sort by some column would
            // reorder them.
            std::shuffle(order.begin(), order.end(), random_);
            monitor_.List().ApplyOrder(order);
            reference_.list.ApplyOrder(order);
        }
        if (count > 0 && Chance(0.05)) {
            // A connection closed by the user leaves the list at once.
            const auto row = std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
            monitor_.List().Delete(row);
            reference_.list.Delete(row);
        }
    }

    void ChangeTables() {
        static const std::vector<std::uint32_t> local = {0, AddressFromOctets(127, 0, 0, 1),
                                                         AddressFromOctets(10, 0, 0, 5)};
        static const std::vector<std::uint32_t> remote = {
            0, AddressFromOctets(127, 0, 0, 1), AddressFromOctets(93, 184, 216, 34),
            AddressFromOctets(8, 8, 8, 8), AddressFromOctets(1, 2, 3, 4)};
        static const std::vector<std::uint32_t> ports = {
            PortField(22), PortField(80), PortField(443), PortField(5000), PortField(40001)};
        static const std::vector<std::uint32_t> fewLocal = {0};
        static const std::vector<std::uint32_t> fewRemote = {0, AddressFromOctets(8, 8, 8, 8)};
        static const std::vector<std::uint32_t> fewPorts = {PortField(80), PortField(443)};
        static const std::vector<std::uint32_t> pids = {100, 200, 300, 4242, 99999};
        // The crowded pools allow one local address, two ports and remote 0 or 8.8.8.8. With
        // remote 0 forcing port 0, that gives 2 x (1 + 2) = 6 TCP keys for up to about 50 rows.
        const auto& localPool = crowded_ ? fewLocal : local;
        const auto& remotePool = crowded_ ? fewRemote : remote;
        const auto& portPool = crowded_ ? fewPorts : ports;

        // The predicate draws once per element, so each row leaves independently with an 8%
        // chance.
        std::erase_if(tcp_, [&](const TcpEndpointRow&) { return Chance(0.08); });
        std::erase_if(udp_, [&](const UdpEndpointRow&) { return Chance(0.08); });
        for (auto& row : tcp_) {
            if (Chance(0.1)) {
                row.dwState = RandomState();
            }
            if (Chance(0.1)) {
                // Figures come and go, as a source that may read them does; the plain list
                // shows none, but grouping counts the rows that have them.
                row = row.trafficKnown
                          ? TcpEndpointRow{row.dwState,      row.dwLocalAddr,  row.dwLocalPort,
                                           row.dwRemoteAddr, row.dwRemotePort, row.dwOwningPid}
                          : testing::WithTraffic(row, 1000, 2000);
            }
        }
        // While there are fewer than 50 TCP rows, 0 to 6 are added per step; after that 0 to 2, so
        // the table still grows, only more slowly.
        const int newTcp = std::uniform_int_distribution<int>(0, tcp_.size() < 50 ? 6 : 2)(random_);
        for (int i = 0; i < newTcp; ++i) {
            TcpEndpointRow row{RandomState(),    Pick(localPool), Pick(portPool),
                               Pick(remotePool), Pick(portPool),  Pick(pids)};
            // A row with no remote address also gets remote port 0.
            if (row.dwRemoteAddr == 0) {
                row.dwRemotePort = 0;
            }
            // In one new row in five the key is copied from an existing row, while the state and
            // pid stay the new row's own.
            if (!tcp_.empty() && Chance(0.2)) {
                // Same key as a row already there, as sockets sharing a port show.
                const TcpEndpointRow& twin = Pick(tcp_);
                row.dwLocalAddr = twin.dwLocalAddr;
                row.dwLocalPort = twin.dwLocalPort;
                row.dwRemoteAddr = twin.dwRemoteAddr;
                row.dwRemotePort = twin.dwRemotePort;
            }
            tcp_.push_back(row);
        }
        const int newUdp = std::uniform_int_distribution<int>(0, udp_.size() < 20 ? 3 : 1)(random_);
        for (int i = 0; i < newUdp; ++i) {
            udp_.push_back({Pick(localPool), Pick(portPool), Pick(pids)});
        }
        // Half the time both tables are shuffled, so the order of rows in a snapshot does not
        // follow the list's order.
        if (Chance(0.5)) {
            std::shuffle(tcp_.begin(), tcp_.end(), random_);
            std::shuffle(udp_.begin(), udp_.end(), random_);
        }
        // Each table is absent from the source with an 8% chance; when present, its second member
        // is false with a 10% chance.
        source_.tcp.reset();
        source_.udp.reset();
        if (!Chance(0.08)) {
            source_.tcp = TcpEndpointSnapshot{tcp_, !Chance(0.1)};
        }
        if (!Chance(0.08)) {
            source_.udp = UdpEndpointSnapshot{udp_, !Chance(0.1)};
        }
        mostRows_ = std::max(mostRows_, tcp_.size() + udp_.size());
    }

    void Answer() {
        // The names mix ordinary ones with ones holding control characters, non-ASCII bytes and an
        // empty string.
        static const std::vector<std::string> names = {"www.example.org", "dns.example",
                                                       "bad\r\nname",     "\xff\xfe.example",
                                                       "münchen.example", ""};
        // Handles come from the monitor's resolver and are answered on both resolvers, which is
        // only sound because Same checks that both started the same lookups.
        for (const auto& [handle, address] : monitorResolver_.started) {
            // Lookups no longer pending are skipped, and each pending one is answered with a 30%
            // chance.
            if (!monitorResolver_.IsPending(handle) || !Chance(0.3)) {
                continue;
            }
            // With a 20% chance the answer carries the nonzero error code, otherwise 0; both
            // resolvers get the same code and name.
            const int error = Chance(0.2) ? 11004 : 0;
            const std::string& name = Pick(names);
            monitorResolver_.Answer(handle, error, name);
            referenceResolver_.Answer(handle, error, name);
        }
        // The monitor drains its own answers, while the reference gets each answer passed to
        // HostNameReply.
        monitor_.DrainLookupAnswers();
        for (const LookupAnswer& answer : referenceResolver_.TakeAnswers()) {
            reference_.HostNameReply(answer);
        }
    }

    ::testing::AssertionResult Same() {
        const ReportList& mine = monitor_.List();
        const ReportList& theirs = reference_.list;
        // Counts are compared first, because the loop below indexes both lists by the same row.
        if (mine.Count() != theirs.Count()) {
            return ::testing::AssertionFailure()
                   << mine.Count() << " rows instead of " << theirs.Count();
        }
        for (std::size_t i = 0; i < mine.Count(); ++i) {
            // Compares all seven text columns, 0 to 6.
            for (int column = 0; column < 7; ++column) {
                if (mine.Text(i, column) != theirs.Text(i, column)) {
                    return ::testing::AssertionFailure()
                           << "row " << i << " column " << column << ": \"" << mine.Text(i, column)
                           << "\" instead of \"" << theirs.Text(i, column) << "\"";
                }
            }
            if (mine.Row(i).imageIndex != theirs.Row(i).imageIndex) {
                return ::testing::AssertionFailure() << "row " << i << ": image index";
            }
            const ConnectionItemData* record = ConnectionDataOf(mine.Row(i));
            const auto* expected = static_cast<const ReferenceRecord*>(theirs.Record(i));
            // A row must have a record. UDP records are compared only by protocol and local
            // address and port; TCP records are also compared by state, remote endpoint, lookup
            // handle and host name.
            if (record == nullptr || record->IsTcp() != expected->tcp ||
                record->dwLocalAddr != expected->dwLocalAddr ||
                record->dwLocalPort != expected->dwLocalPort ||
                (expected->tcp && (record->dwState != expected->dwState ||
                                   record->dwRemoteAddr != expected->dwRemoteAddr ||
                                   record->dwRemotePort != expected->dwRemotePort ||
                                   record->LookupHandle() != expected->LookupHandle ||
                                   record->HostName() != expected->name))) {
                return ::testing::AssertionFailure() << "row " << i << ": record";
            }
            // A row's tag for grouping must be the one ProcessTagOf derives from its record, so
            // grouping stays right after sorts and deletes.
            if (mine.Tag(i) != ProcessTagOf(*record)) {
                return ::testing::AssertionFailure() << "row " << i << ": tag for grouping";
            }
        }
        if (monitor_.NewRowCounter != reference_.NewRowCounter) {
            return ::testing::AssertionFailure() << "running number";
        }
        // Column 6 is the process column; its width must match too.
        if (mine.ColumnWidth(6) != theirs.ColumnWidth(6)) {
            return ::testing::AssertionFailure() << "width of the process column";
        }
        if (monitorResolver_.started != referenceResolver_.started ||
            monitorResolver_.cancelled != referenceResolver_.cancelled) {
            return ::testing::AssertionFailure() << "lookups started or cancelled";
        }
        return ::testing::AssertionSuccess();
    }

    std::mt19937 random_;
    bool crowded_;
    CurrentTables source_;  // both lists read the same tables
    FakeServiceNames services_;
    FakeProcessSource processes_;
    FakeReverseResolver monitorResolver_;
    FakeReverseResolver referenceResolver_;
    // Both lists share the tables, services and processes, but each has its own resolver.
    ConnectionMonitor monitor_{{source_, monitorResolver_, services_, processes_}};
    ReferenceConnectionList reference_{{source_, referenceResolver_, services_, processes_}};
    std::vector<TcpEndpointRow> tcp_;
    std::vector<UdpEndpointRow> udp_;
    std::size_t mostRows_ = 0;
};

TEST(ConnectionMonitorDifferential, AgreesWithThePlainListOnRandomHistories) {
    // Eight seeds of 600 steps each. MostRows above 20 shows that each history reached a list of
    // some size.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        History history(seed, false);
        EXPECT_TRUE(history.Run(600)) << "seed " << seed;
        EXPECT_GT(history.MostRows(), 20u) << "seed " << seed;
    }
}

TEST(ConnectionMonitorDifferential, AgreesWhenManyRowsShareEachKey) {
    // Crowded histories make many rows share each key, which tests how rows with the same key are
    // matched.
    for (unsigned seed = 11; seed <= 14; ++seed) {
        History history(seed, true);
        EXPECT_TRUE(history.Run(600)) << "seed " << seed;
        EXPECT_GT(history.MostRows(), 20u) << "seed " << seed;
    }
}

}  // namespace
}  // namespace konnexa

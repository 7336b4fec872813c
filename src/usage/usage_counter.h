#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/connection_end_source.h"
#include "platform/endpoint_rows.h"
#include "platform/process_source.h"
#include "usage/usage_delta.h"

namespace konnexa {

// What one program moved over TCP since the counting began, and how fast between the last two
// refreshes. UDP is not in it: the system keeps no byte counts of UDP endpoints.
struct ProgramUsage {
    std::string program;
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    double sentPerSecond = 0;
    double receivedPerSecond = 0;
    // What its connections open when the counting began had moved before: not counted, but
    // with the figures above what its connections show.
    std::uint64_t bytesSentBefore = 0;
    std::uint64_t bytesReceivedBefore = 0;
};

// What one refresh read: the TCP tables (null for a table that was not read) and the ends of
// connections since the last refresh, at a time in milliseconds of a steady clock.
struct UsageRefresh {
    std::int64_t now = 0;
    const TcpEndpointSnapshot* tcp = nullptr;
    const Tcp6EndpointSnapshot* tcp6 = nullptr;
    ConnectionEnds ends;
};

// Counts the TCP payload of every program from the connections' own figures. A program is its
// executable's full path (its file name where the path cannot be read); endpoints whose owner
// the system does not tell count under kUsageProgramSystem. The totals only grow: a connection
// counts what it moved beyond what was counted of it before, a closed connection's final
// figures are added, and one that leaves the tables keeps what was counted. A connection is
// known by its socket's identity where the system gives one, else by its addresses, ports and
// owner. A connection that opened and closed between two refreshes counts from its end: under
// the program of the listener that accepted it, else under kUsageProgramUnassigned.
// Connections listed in the first read of their table were open before the counting began:
// they count what they move after their first figures, so that a program counting again after
// a restart does not count their past once more; connections listed later count from zero.
class UsageCounter {
public:
    explicit UsageCounter(ProcessSource& processes);

    void Refresh(const UsageRefresh& refresh);

    // Every program that moved anything, in the order of their keys.
    std::vector<ProgramUsage> Programs() const;
    // One program's figures; nothing while it has moved nothing and had no connection open
    // when the counting began.
    std::optional<ProgramUsage> Program(std::string_view program) const;
    // Ends the system dropped since the counting began; those connections count with the
    // figures of their last listing.
    std::uint64_t LostEnds() const { return lostEnds_; }
    // What each program moved since the last call, for programs that moved anything.
    std::vector<UsageDelta> TakeDeltas();
    // Whether the rates are known: two refreshes have been counted.
    bool RatesKnown() const { return refreshes_ >= 2; }

    // How many connections the counter remembers (figures for benchmarks and tests).
    std::size_t KnownConnections() const { return liveStates_; }

private:
    struct ProgramState {
        std::string key;
        std::uint64_t sent = 0;
        std::uint64_t received = 0;
        std::uint64_t untakenSent = 0;
        std::uint64_t untakenReceived = 0;
        std::uint64_t sentBefore = 0;
        std::uint64_t receivedBefore = 0;
        double sentPerSecond = 0;
        double receivedPerSecond = 0;
        std::uint64_t baseSent = 0;
        std::uint64_t baseReceived = 0;
    };
    struct ConnectionState {
        // The socket's identity; 0 for a connection known by its endpoints and owner.
        std::uint64_t socketId = 0;
        std::uint64_t sent = 0;
        std::uint64_t received = 0;
        std::uint64_t firstSeen = 0;
        std::uint64_t lastSeen = 0;
        std::int64_t lastSeenAt = 0;
        std::uint32_t program = 0;
        bool live = true;
        bool ownerKnown = false;
        // The peer's FIN has arrived (a state after it was listed): the system's final figure
        // of bytes received holds it as one byte.
        bool peerFinished = false;
        bool ended = false;
        bool ipv6 = false;
        // Listed in the first read of its table: what it moved before the counting began is
        // not counted, its first figures are the base.
        bool baseline = false;
    };
    // What tells a connection apart where the system gives no socket identity.
    struct EndpointKey {
        Ipv6Bytes localAddr{};
        Ipv6Bytes remoteAddr{};
        std::uint32_t localPort = 0;
        std::uint32_t remotePort = 0;
        std::uint32_t pid = 0;
        bool ipv6 = false;

        friend bool operator==(const EndpointKey&, const EndpointKey&) = default;
    };
    struct EndpointKeyHash {
        std::size_t operator()(const EndpointKey& key) const;
    };
    // The endpoints of an end, as its side sees them.
    struct EndEndpoints {
        Ipv6Bytes local{};
        Ipv6Bytes remote{};
        std::uint32_t localPort = 0;
        std::uint32_t remotePort = 0;

        friend bool operator==(const EndEndpoints&, const EndEndpoints&) = default;
    };
    struct EndEndpointsHash {
        std::size_t operator()(const EndEndpoints& key) const;
    };
    // An end of this machine's own connection, waiting for the other side's.
    struct HeldEnd {
        ConnectionEnd end;
        std::uint32_t state = 0;
        std::int64_t heldAt = 0;
    };
    // A listener's local endpoint (an IPv4 address in its mapped form).
    struct ListenerKey {
        Ipv6Bytes address{};
        std::uint32_t port = 0;

        friend bool operator==(const ListenerKey&, const ListenerKey&) = default;
    };
    struct ListenerKeyHash {
        std::size_t operator()(const ListenerKey& key) const;
    };

    template <typename Row>
    void CountRows(const EndpointSnapshot<Row>& snapshot);
    // The state of a listed connection, found by its identity, or kNoState.
    template <typename Row>
    std::uint32_t FindListed(const Row& row, const std::vector<std::uint32_t>& before,
                             std::size_t& cursor) const;
    template <typename Row>
    static EndpointKey EndpointKeyOf(const Row& row);
    std::uint32_t AddState(const ConnectionState& state);
    // Forgets the connections not listed for a while in a table that was read.
    template <typename FamilyRead>
    void ForgetGone(FamilyRead familyRead);
    void CountEnds(const std::vector<ConnectionEnd>& ends, std::int64_t now);
    // The state of an end's connection; kNoState when it was counted before.
    std::uint32_t EndedConnection(const ConnectionEnd& end);
    // Counts an end's final figures; the other side's data sent, where it is known, is what
    // this side received.
    void CountEnd(std::uint32_t state, const ConnectionEnd& end,
                  std::optional<std::uint64_t> otherSideSent);
    // Adds what a connection moved beyond what was counted of it.
    void CountConnection(ConnectionState& connection, std::uint64_t sent, std::uint64_t received);
    void AddToProgram(std::uint32_t program, std::uint64_t sent, std::uint64_t received);
    // The program of an owner as a table tells it.
    std::uint32_t ProgramOfOwner(bool ownerPidsKnown, std::uint32_t pid);
    std::uint32_t ProgramIndex(std::string_view key);
    std::uint32_t ListenerProgram(const ConnectionEnd& end);
    ProgramUsage UsageOf(const ProgramState& program) const;

    ProcessSource& processes_;
    std::vector<ProgramState> programs_;
    std::unordered_map<std::string, std::uint32_t> programIndex_;
    // The programs that stand for no executable.
    std::uint32_t systemProgram_ = 0;
    std::uint32_t unassignedProgram_ = 0;
    // The connections, by socket identity or by endpoints; the states of forgotten ones are
    // used again.
    std::vector<ConnectionState> states_;
    std::vector<std::uint32_t> freeStates_;
    std::size_t liveStates_ = 0;
    std::unordered_map<std::uint64_t, std::uint32_t> bySocket_;
    std::unordered_map<EndpointKey, std::uint32_t, EndpointKeyHash> byEndpoints_;
    // The connections of the last read of each family's table (IPv4, IPv6), in its order.
    std::vector<std::uint32_t> listedOrder_[2];
    std::vector<std::uint32_t> nextOrder_;
    // The listeners by their local endpoint: their program, and the refresh that last listed
    // them.
    struct ListenerState {
        std::uint32_t program = 0;
        std::uint64_t lastSeen = 0;
    };
    std::unordered_map<ListenerKey, ListenerState, ListenerKeyHash> listeners_;
    // The data sent by the ends of this machine's own connections of the last second, by their
    // endpoints; and the ends that wait up to a second for their other side's.
    struct SentByEnd {
        std::uint64_t sent = 0;
        std::int64_t at = 0;
    };
    std::unordered_map<EndEndpoints, SentByEnd, EndEndpointsHash> sentByEnd_;
    std::vector<HeldEnd> heldEnds_;
    // The programs of the owners seen in the running refresh: one process lookup each.
    std::unordered_map<std::uint32_t, std::uint32_t> ownersThisRefresh_;
    std::uint64_t refreshes_ = 0;
    // Whether each family's table (IPv4, IPv6) has been read once.
    bool tableRead_[2] = {false, false};
    std::int64_t now_ = 0;
    std::optional<std::int64_t> lastRefreshAt_;
    std::uint64_t lostEnds_ = 0;
};

}  // namespace konnexa

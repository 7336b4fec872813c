#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/endpoint_table_source.h"
#include "platform/process_source.h"

namespace konnexa {

// One program's endpoints in the tables of a refresh.
struct ProgramEndpoints {
    // The executable's full path, else its file name; kUsageProgramSystem where the system does
    // not tell the owner (the usage counting's keys, so that both can be joined).
    std::string program;
    std::uint64_t tcpConnections = 0;  // TCP endpoints in any state but listening
    std::uint64_t tcpListeners = 0;
    std::uint64_t udpEndpoints = 0;
};

// The endpoints of the tables one refresh read. A table that was not read (or could not be)
// counts nothing and is marked as missing.
struct EndpointTally {
    enum Protocol { kTcp, kUdp };
    enum Family { kIpv4, kIpv6 };
    // Endpoints by protocol and family; nothing for a table that was not read.
    std::array<std::array<std::optional<std::uint64_t>, 2>, 2> endpoints{};
    // TCP endpoints of both families by state, indexed by the state's number (1 to 12).
    std::array<std::uint64_t, 13> tcpStates{};
    // Whether any TCP table was read, so that the states mean something.
    bool tcpRead = false;
    std::vector<ProgramEndpoints> programs;
};

// An endpoint source that hands on what another reads and tallies each table on its way, so
// that the figures of a refresh cost no read of their own. The owners' programs are looked up
// once per process and refresh.
class TallyingEndpointSource final : public EndpointTableSource {
public:
    TallyingEndpointSource(EndpointTableSource& source, ProcessSource& processes);

    std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() override;
    std::optional<UdpEndpointSnapshot> ReadUdpEndpoints() override;
    std::optional<Tcp6EndpointSnapshot> ReadTcp6Endpoints() override;
    std::optional<Udp6EndpointSnapshot> ReadUdp6Endpoints() override;
    std::string ZoneName(std::uint32_t scopeId) override { return source_.ZoneName(scopeId); }
    void SetTrafficWanted(bool wanted) override { source_.SetTrafficWanted(wanted); }
    TrafficAvailability Traffic() const override { return source_.Traffic(); }

    // What the tables read since the last call held; starts the next tally.
    EndpointTally TakeTally();

private:
    template <typename Row>
    void TallyTcp(const std::optional<EndpointSnapshot<Row>>& snapshot,
                  EndpointTally::Family family);
    template <typename Row>
    void TallyUdp(const std::optional<EndpointSnapshot<Row>>& snapshot,
                  EndpointTally::Family family);
    ProgramEndpoints& ProgramOf(bool ownerPidsKnown, std::uint32_t pid);

    EndpointTableSource& source_;
    ProcessSource& processes_;
    EndpointTally tally_;
    // Within the running tally: the program of each owner, and the index of each program.
    std::unordered_map<std::uint32_t, std::size_t> byPid_;
    std::unordered_map<std::string, std::size_t> byProgram_;
};

}  // namespace konnexa

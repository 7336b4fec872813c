/*
 * Wraps another endpoint table source. Each Read call passes the snapshot on unchanged after
 * adding its rows to a running EndpointTally, and TakeTally hands that tally out and starts a
 * fresh one. TCP rows are counted by family, by state and per owning program as listeners or other
 * endpoints. UDP rows are counted by family and per program. ProgramOf resolves each owner process
 * to a program key through two maps that TakeTally clears together with the tally, so one tally's
 * program indexes never leak into the next.
 */
#include "metrics/endpoint_tally.h"

#include <utility>

#include "usage/usage_delta.h"

namespace konnexa {

TallyingEndpointSource::TallyingEndpointSource(EndpointTableSource& source,
                                               ProcessSource& processes)
    : source_(source), processes_(processes) {}

std::optional<TcpEndpointSnapshot> TallyingEndpointSource::ReadTcpEndpoints() {
    auto snapshot = source_.ReadTcpEndpoints();
    TallyTcp(snapshot, EndpointTally::kIpv4);
    return snapshot;
}

std::optional<UdpEndpointSnapshot> TallyingEndpointSource::ReadUdpEndpoints() {
    auto snapshot = source_.ReadUdpEndpoints();
    TallyUdp(snapshot, EndpointTally::kIpv4);
    return snapshot;
}

std::optional<Tcp6EndpointSnapshot> TallyingEndpointSource::ReadTcp6Endpoints() {
    auto snapshot = source_.ReadTcp6Endpoints();
    TallyTcp(snapshot, EndpointTally::kIpv6);
    return snapshot;
}

std::optional<Udp6EndpointSnapshot> TallyingEndpointSource::ReadUdp6Endpoints() {
    auto snapshot = source_.ReadUdp6Endpoints();
    TallyUdp(snapshot, EndpointTally::kIpv6);
    return snapshot;
}

// Both maps hold indexes into tally_.programs, so they must be cleared together with the tally
// they point into. Kept over, they would index into the new, empty program list.
EndpointTally TallyingEndpointSource::TakeTally() {
    byPid_.clear();
    byProgram_.clear();
    return std::exchange(tally_, EndpointTally{});
}

template <typename Row>
void TallyingEndpointSource::TallyTcp(const std::optional<EndpointSnapshot<Row>>& snapshot,
                                      EndpointTally::Family family) {
    if (!snapshot) {
        return;
    }
    // Set before the rows are walked, so an empty but read TCP table still makes the state series
    // appear, all zero.
    tally_.tcpRead = true;
    auto& count = tally_.endpoints[EndpointTally::kTcp][family];
    // Adds rather than sets, so a table read twice within one tally counts both reads. value_or
    // turns the first read's empty count into 0 plus the rows.
    count = count.value_or(0) + snapshot->rows.size();
    for (const Row& row : snapshot->rows) {
        // A state number past the array is left out of the state counts, but its row still counts
        // for its family and its program.
        if (row.dwState < tally_.tcpStates.size()) {
            ++tally_.tcpStates[row.dwState];
        }
        // With unknown owners every row lands on pid 0, which ProgramOf keys as the system.
        ProgramEndpoints& program = ProgramOf(snapshot->OwnerPidsKnown, row.dwOwningPid);
        ++(row.dwState == kTcpStateListen ? program.tcpListeners : program.tcpConnections);
    }
}

template <typename Row>
void TallyingEndpointSource::TallyUdp(const std::optional<EndpointSnapshot<Row>>& snapshot,
                                      EndpointTally::Family family) {
    if (!snapshot) {
        return;
    }
    auto& count = tally_.endpoints[EndpointTally::kUdp][family];
    count = count.value_or(0) + snapshot->rows.size();
    for (const Row& row : snapshot->rows) {
        ++ProgramOf(snapshot->OwnerPidsKnown, row.dwOwningPid).udpEndpoints;
    }
}

// Returns the running tally's entry for an owner, creating it on first sight. The reference is
// only good until the next call, since push_back may move the vector.
ProgramEndpoints& TallyingEndpointSource::ProgramOf(bool ownerPidsKnown, std::uint32_t pid) {
    const std::uint32_t owner = ownerPidsKnown ? pid : 0;
    if (const auto known = byPid_.find(owner); known != byPid_.end()) {
        return tally_.programs[known->second];
    }
    // The same key the usage counting gives the owner: path, else file name, else the system.
    std::string key(kUsageProgramSystem);
    // Pid 0 is never looked up; a process whose image is unavailable or has neither path nor name
    // also falls back to the system key.
    if (owner != 0) {
        if (const auto image = processes_.ProcessImageOf(owner)) {
            if (!image->fullPath.empty()) {
                key = image->fullPath;
            } else if (!image->fileName.empty()) {
                key = image->fileName;
            }
        }
    }
    // Two pids of one executable share one entry. The offered index is the size before push_back,
    // i.e. the slot about to be filled.
    auto [found, added] = byProgram_.try_emplace(key, tally_.programs.size());
    if (added) {
        tally_.programs.push_back(ProgramEndpoints{std::move(key)});
    }
    // The pid is cached even when its image lookup failed, so each owner is looked up at most once
    // per tally.
    byPid_.emplace(owner, found->second);
    return tally_.programs[found->second];
}

}  // namespace konnexa

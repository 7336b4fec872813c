#include "usage/usage_counter.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "support/hash_mix.h"

namespace konnexa {

namespace {

// A connection not listed for this many refreshes and this long is forgotten: its end, should it
// still come, has arrived by then, as the ends are read as they come and taken at each refresh.
// Forgotten earlier, its end would count it once more.
constexpr std::uint64_t kRefreshesKept = 2;
constexpr std::int64_t kKeptMilliseconds = 5000;
// Forgetting looks at every connection, so it is done every few refreshes only.
constexpr std::uint64_t kRefreshesBetweenForgetting = 4;
// A connection listed without its owner (one just accepted, or opened since the system's owners
// were last looked up) waits this many refreshes for its owner before it counts as the
// system's.
constexpr std::uint64_t kRefreshesWithoutOwner = 2;

// How long the end of this machine's own connection waits for its other side's, which the
// kernel tells within moments.
constexpr std::int64_t kHoldMilliseconds = 1000;

constexpr std::uint32_t kNoState = ~std::uint32_t{0};

std::uint64_t HashBytes(const Ipv6Bytes& bytes, std::uint64_t seed) {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::memcpy(&high, bytes.data(), sizeof high);
    std::memcpy(&low, bytes.data() + sizeof high, sizeof low);
    return MixBits(seed ^ MixBits(high ^ MixBits(low)));
}

// The mapped form ::ffff:a.b.c.d of an IPv4 address field, as the ends give IPv4 addresses.
Ipv6Bytes MappedForm(std::uint32_t address) {
    Ipv6Bytes bytes{};
    bytes[10] = 0xFF;
    bytes[11] = 0xFF;
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[12 + i] = static_cast<std::uint8_t>(address >> (8 * i));
    }
    return bytes;
}

bool IsMapped(const Ipv6Bytes& address) {
    static constexpr std::uint8_t kPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::equal(std::begin(kPrefix), std::end(kPrefix), address.begin());
}

// 127.0.0.0/8 in its mapped form, or ::1: the other side is this machine's too.
bool IsLoopback(const Ipv6Bytes& address) {
    static constexpr Ipv6Bytes kIpv6Loopback = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return (IsMapped(address) && address[12] == 127) || address == kIpv6Loopback;
}

bool PeerHasFinished(std::uint32_t state) {
    return state == kTcpStateCloseWait || state == kTcpStateLastAck || state == kTcpStateClosing ||
           state == kTcpStateTimeWait;
}

Ipv6Bytes LocalAddressOf(const TcpEndpointRow& row) {
    return MappedForm(row.dwLocalAddr);
}
Ipv6Bytes LocalAddressOf(const Tcp6EndpointRow& row) {
    return row.ucLocalAddr;
}

}  // namespace

std::size_t UsageCounter::EndpointKeyHash::operator()(const EndpointKey& key) const {
    const std::uint64_t ports = (std::uint64_t{key.localPort} << 32) | key.remotePort;
    return static_cast<std::size_t>(HashBytes(
        key.localAddr,
        HashBytes(key.remoteAddr, MixBits(ports ^ MixBits(key.pid + (key.ipv6 ? 1u : 0u))))));
}

std::size_t UsageCounter::EndEndpointsHash::operator()(const EndEndpoints& key) const {
    return static_cast<std::size_t>(HashBytes(
        key.local,
        HashBytes(key.remote, MixBits((std::uint64_t{key.localPort} << 32) | key.remotePort))));
}

std::size_t UsageCounter::ListenerKeyHash::operator()(const ListenerKey& key) const {
    return static_cast<std::size_t>(HashBytes(key.address, key.port));
}

UsageCounter::UsageCounter(ProcessSource& processes)
    : processes_(processes),
      systemProgram_(ProgramIndex(kUsageProgramSystem)),
      unassignedProgram_(ProgramIndex(kUsageProgramUnassigned)) {}

void UsageCounter::Refresh(const UsageRefresh& refresh) {
    ++refreshes_;
    now_ = refresh.now;
    ownersThisRefresh_.clear();
    // What a table shows stands for its family; a table that was not read keeps what its
    // family had.
    const auto familyRead = [&refresh](bool ipv6) {
        return ipv6 ? refresh.tcp6 != nullptr : refresh.tcp != nullptr;
    };
    if (refresh.tcp != nullptr) {
        CountRows(*refresh.tcp);
    }
    if (refresh.tcp6 != nullptr) {
        CountRows(*refresh.tcp6);
    }
    // After the tables: a connection listed in them is known by the time its end is counted.
    CountEnds(refresh.ends.ends, refresh.now);
    lostEnds_ += refresh.ends.lost;
    if (refreshes_ % kRefreshesBetweenForgetting == 0) {
        ForgetGone(familyRead);
        std::erase_if(listeners_, [this, &familyRead](const auto& entry) {
            return entry.second.lastSeen + kRefreshesKept <= refreshes_ &&
                   familyRead(!IsMapped(entry.first.address));
        });
    }

    if (lastRefreshAt_ && refresh.now > *lastRefreshAt_) {
        const double seconds = static_cast<double>(refresh.now - *lastRefreshAt_) / 1000.0;
        for (ProgramState& program : programs_) {
            program.sentPerSecond =
                static_cast<double>(program.sent - program.sentBefore) / seconds;
            program.receivedPerSecond =
                static_cast<double>(program.received - program.receivedBefore) / seconds;
        }
    }
    for (ProgramState& program : programs_) {
        program.sentBefore = program.sent;
        program.receivedBefore = program.received;
    }
    lastRefreshAt_ = refresh.now;
}

template <typename Row>
UsageCounter::EndpointKey UsageCounter::EndpointKeyOf(const Row& row) {
    EndpointKey key;
    key.localPort = row.dwLocalPort;
    key.remotePort = row.dwRemotePort;
    key.pid = row.dwOwningPid;
    if constexpr (std::is_same_v<Row, Tcp6EndpointRow>) {
        key.ipv6 = true;
        key.localAddr = row.ucLocalAddr;
        key.remoteAddr = row.ucRemoteAddr;
    } else {
        std::memcpy(key.localAddr.data(), &row.dwLocalAddr, sizeof row.dwLocalAddr);
        std::memcpy(key.remoteAddr.data(), &row.dwRemoteAddr, sizeof row.dwRemoteAddr);
    }
    return key;
}

template <typename Row>
std::uint32_t UsageCounter::FindListed(const Row& row, const std::vector<std::uint32_t>& before,
                                       std::size_t& cursor) const {
    if (row.socketId == 0) {
        const auto found = byEndpoints_.find(EndpointKeyOf(row));
        return found != byEndpoints_.end() ? found->second : kNoState;
    }
    // A table lists its connections in the order of the read before, give or take a few:
    // following that order finds most of them without a lookup.
    for (std::size_t next = cursor; next < std::min(before.size(), cursor + 2); ++next) {
        const ConnectionState& listed = states_[before[next]];
        if (listed.live && listed.socketId == row.socketId) {
            cursor = next + 1;
            return before[next];
        }
    }
    const auto found = bySocket_.find(row.socketId);
    return found != bySocket_.end() ? found->second : kNoState;
}

template <typename Row>
void UsageCounter::CountRows(const EndpointSnapshot<Row>& snapshot) {
    constexpr bool kIpv6 = std::is_same_v<Row, Tcp6EndpointRow>;
    std::vector<std::uint32_t>& before = listedOrder_[kIpv6 ? 1 : 0];
    const bool firstRead = !tableRead_[kIpv6 ? 1 : 0];
    tableRead_[kIpv6 ? 1 : 0] = true;
    nextOrder_.clear();
    nextOrder_.reserve(snapshot.rows.size());
    std::size_t cursor = 0;
    for (const Row& row : snapshot.rows) {
        if (row.dwState == kTcpStateListen) {
            listeners_[ListenerKey{LocalAddressOf(row), row.dwLocalPort}] = {
                ProgramOfOwner(snapshot.OwnerPidsKnown, row.dwOwningPid), refreshes_};
            continue;
        }
        const bool ownerKnown = snapshot.OwnerPidsKnown && row.dwOwningPid != 0;
        std::uint32_t index = FindListed(row, before, cursor);
        if (index == kNoState) {
            if (!row.trafficKnown && !ownerKnown) {
                continue;  // nothing to count, and no owner to give a later end to
            }
            ConnectionState connection;
            connection.socketId = row.socketId;
            connection.program = ProgramOfOwner(snapshot.OwnerPidsKnown, row.dwOwningPid);
            connection.ownerKnown = ownerKnown;
            connection.ipv6 = kIpv6;
            connection.firstSeen = refreshes_;
            connection.baseline = firstRead;
            index = AddState(connection);
            if (row.socketId != 0) {
                bySocket_.emplace(row.socketId, index);
            } else {
                byEndpoints_.emplace(EndpointKeyOf(row), index);
            }
        }
        ConnectionState& connection = states_[index];
        if (!connection.ownerKnown && ownerKnown) {
            // Its owner shows only now: what it moves from here on is the owner's.
            connection.program = ProgramOfOwner(true, row.dwOwningPid);
            connection.ownerKnown = true;
        }
        nextOrder_.push_back(index);
        connection.lastSeen = refreshes_;
        connection.lastSeenAt = now_;
        connection.peerFinished = connection.peerFinished || PeerHasFinished(row.dwState);
        if (connection.baseline && row.trafficKnown) {
            connection.baseline = false;
            connection.sent = row.bytesSent;
            connection.received = row.bytesReceived;
            programs_[connection.program].baseSent += row.bytesSent;
            programs_[connection.program].baseReceived += row.bytesReceived;
        }
        if (row.trafficKnown && !connection.ended &&
            (connection.ownerKnown ||
             refreshes_ >= connection.firstSeen + kRefreshesWithoutOwner)) {
            CountConnection(connection, row.bytesSent, row.bytesReceived);
        }
    }
    before.swap(nextOrder_);
}

std::uint32_t UsageCounter::AddState(const ConnectionState& state) {
    ++liveStates_;
    if (!freeStates_.empty()) {
        const std::uint32_t index = freeStates_.back();
        freeStates_.pop_back();
        states_[index] = state;
        return index;
    }
    states_.push_back(state);
    return static_cast<std::uint32_t>(states_.size() - 1);
}

template <typename FamilyRead>
void UsageCounter::ForgetGone(FamilyRead familyRead) {
    bool endpointsForgotten = false;
    for (std::size_t index = 0; index < states_.size(); ++index) {
        ConnectionState& state = states_[index];
        if (!state.live || state.lastSeen + kRefreshesKept > refreshes_ ||
            now_ - state.lastSeenAt < kKeptMilliseconds || !familyRead(state.ipv6)) {
            continue;
        }
        state.live = false;
        --liveStates_;
        freeStates_.push_back(static_cast<std::uint32_t>(index));
        if (state.socketId != 0) {
            bySocket_.erase(state.socketId);
        } else {
            endpointsForgotten = true;
        }
    }
    if (endpointsForgotten) {
        std::erase_if(byEndpoints_,
                      [this](const auto& entry) { return !states_[entry.second].live; });
    }
}

void UsageCounter::CountEnds(const std::vector<ConnectionEnd>& ends, std::int64_t now) {
    std::erase_if(sentByEnd_,
                  [now](const auto& entry) { return now - entry.second.at > kHoldMilliseconds; });
    for (const ConnectionEnd& end : ends) {
        // Only an end of this machine's own connection looks for its other side.
        if (IsLoopback(end.remoteAddr)) {
            sentByEnd_[{end.localAddr, end.remoteAddr, end.localPort, end.remotePort}] = {
                end.bytesSent, now};
        }
    }
    for (const ConnectionEnd& end : ends) {
        const std::uint32_t state = EndedConnection(end);
        if (state == kNoState) {
            continue;
        }
        // The final figure of data received holds the peer's FIN unless a listing showed it
        // arrived; on this machine's own connections the other side tells the data it sent.
        if (!states_[state].peerFinished && IsLoopback(end.remoteAddr)) {
            heldEnds_.push_back({end, state, now});
        } else {
            CountEnd(state, end, std::nullopt);
        }
    }
    std::erase_if(heldEnds_, [this, now](const HeldEnd& held) {
        const EndEndpoints otherSide{held.end.remoteAddr, held.end.localAddr, held.end.remotePort,
                                     held.end.localPort};
        if (const auto found = sentByEnd_.find(otherSide); found != sentByEnd_.end()) {
            CountEnd(held.state, held.end, found->second.sent);
            return true;
        }
        if (now - held.heldAt >= kHoldMilliseconds) {
            CountEnd(held.state, held.end, std::nullopt);  // the other side is not this machine's
            return true;
        }
        // Kept while it waits.
        states_[held.state].lastSeen = refreshes_;
        states_[held.state].lastSeenAt = now_;
        return false;
    });
}

std::uint32_t UsageCounter::EndedConnection(const ConnectionEnd& end) {
    const auto found = bySocket_.find(end.socketId);
    std::uint32_t index = kNoState;
    if (found != bySocket_.end()) {
        index = found->second;
    } else {
        ConnectionState connection;
        connection.socketId = end.socketId;
        connection.ipv6 = !IsMapped(end.localAddr);
        connection.firstSeen = refreshes_;
        index = AddState(connection);
        bySocket_.emplace(end.socketId, index);
    }
    ConnectionState& connection = states_[index];
    if (connection.ended) {
        return kNoState;
    }
    if (!connection.ownerKnown && connection.sent == 0 && connection.received == 0) {
        // Ended before its owner was seen: like a connection never listed.
        connection.program = ListenerProgram(end);
    }
    // Later listings (its TIME_WAIT) add nothing; it is forgotten when they stop.
    connection.ended = true;
    connection.lastSeen = refreshes_;
    connection.lastSeenAt = now_;
    return index;
}

void UsageCounter::CountEnd(std::uint32_t state, const ConnectionEnd& end,
                            std::optional<std::uint64_t> otherSideSent) {
    ConnectionState& connection = states_[state];
    std::uint64_t received = end.bytesReceived;
    if (otherSideSent) {
        received = std::min(received, *otherSideSent);
    } else if (connection.peerFinished && received > 0) {
        --received;
    }
    CountConnection(connection, end.bytesSent, received);
}

void UsageCounter::CountConnection(ConnectionState& connection, std::uint64_t sent,
                                   std::uint64_t received) {
    const std::uint64_t moreSent = sent > connection.sent ? sent - connection.sent : 0;
    const std::uint64_t moreReceived =
        received > connection.received ? received - connection.received : 0;
    if (moreSent == 0 && moreReceived == 0) {
        return;
    }
    connection.sent += moreSent;
    connection.received += moreReceived;
    AddToProgram(connection.program, moreSent, moreReceived);
}

void UsageCounter::AddToProgram(std::uint32_t program, std::uint64_t sent, std::uint64_t received) {
    ProgramState& state = programs_[program];
    state.sent += sent;
    state.received += received;
    state.untakenSent += sent;
    state.untakenReceived += received;
}

std::uint32_t UsageCounter::ProgramOfOwner(bool ownerPidsKnown, std::uint32_t pid) {
    if (!ownerPidsKnown || pid == 0) {
        return systemProgram_;
    }
    if (const auto known = ownersThisRefresh_.find(pid); known != ownersThisRefresh_.end()) {
        return known->second;
    }
    std::uint32_t program = 0;
    const std::optional<ProcessImage> image = processes_.ProcessImageOf(pid);
    if (image && !image->fullPath.empty()) {
        program = ProgramIndex(image->fullPath);
    } else if (image && !image->fileName.empty()) {
        program = ProgramIndex(image->fileName);
    } else {
        program = systemProgram_;  // the process is gone already
    }
    ownersThisRefresh_.emplace(pid, program);
    return program;
}

std::uint32_t UsageCounter::ProgramIndex(std::string_view key) {
    const auto found = programIndex_.find(std::string(key));
    if (found != programIndex_.end()) {
        return found->second;
    }
    const auto index = static_cast<std::uint32_t>(programs_.size());
    programs_.push_back(ProgramState{std::string(key)});
    programIndex_.emplace(std::string(key), index);
    return index;
}

std::uint32_t UsageCounter::ListenerProgram(const ConnectionEnd& end) {
    // The listener on the connection's own address, else one on every address of its family.
    const Ipv6Bytes ipv4Any = MappedForm(0);
    const bool ipv4 = IsMapped(end.localAddr);
    for (const Ipv6Bytes& address : {end.localAddr, ipv4 ? ipv4Any : Ipv6Bytes{}, Ipv6Bytes{}}) {
        const auto found = listeners_.find(ListenerKey{address, end.localPort});
        if (found != listeners_.end()) {
            return found->second.program;
        }
    }
    return unassignedProgram_;
}

ProgramUsage UsageCounter::UsageOf(const ProgramState& program) const {
    return {program.key,
            program.sent,
            program.received,
            program.sentPerSecond,
            program.receivedPerSecond,
            program.baseSent,
            program.baseReceived};
}

std::vector<ProgramUsage> UsageCounter::Programs() const {
    std::vector<ProgramUsage> usage;
    for (const ProgramState& program : programs_) {
        if (program.sent != 0 || program.received != 0) {
            usage.push_back(UsageOf(program));
        }
    }
    std::sort(usage.begin(), usage.end(),
              [](const ProgramUsage& a, const ProgramUsage& b) { return a.program < b.program; });
    return usage;
}

std::optional<ProgramUsage> UsageCounter::Program(std::string_view program) const {
    const auto found = programIndex_.find(std::string(program));
    if (found == programIndex_.end()) {
        return std::nullopt;
    }
    const ProgramState& state = programs_[found->second];
    if (state.sent == 0 && state.received == 0 && state.baseSent == 0 && state.baseReceived == 0) {
        return std::nullopt;
    }
    return UsageOf(state);
}

std::vector<UsageDelta> UsageCounter::TakeDeltas() {
    std::vector<UsageDelta> deltas;
    for (ProgramState& program : programs_) {
        if (program.untakenSent != 0 || program.untakenReceived != 0) {
            deltas.push_back({program.key, program.untakenSent, program.untakenReceived});
            program.untakenSent = 0;
            program.untakenReceived = 0;
        }
    }
    return deltas;
}

}  // namespace konnexa

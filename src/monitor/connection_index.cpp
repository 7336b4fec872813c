/*
 * Keeps the connection list's rows findable by address key, in four hash maps (IPv4 and IPv6, TCP
 * and UDP) plus a map from lookup handles to rows. Rows that share a key form a RowGroup. A TCP
 * lookup with a socket id picks that socket's member; other lookups use the group's first row.
 * Each lookup carries a pass number: found rows are marked seen in that pass and counted, so
 * AllSeen can compare the rows counted in a pass with the rows held of a kind. Insert and Erase
 * keep the per-kind row counts in step with the maps.
 */
#include "monitor/connection_index.h"

#include "support/hash_mix.h"

namespace konnexa {
namespace {

// The high word goes in the upper 32 bits, e.g. Pair(1, 2) is 0x0000000100000002.
std::uint64_t Pair(std::uint32_t high, std::uint32_t low) {
    return (std::uint64_t{high} << 32) | low;
}

TcpKey KeyOfRecord(const ConnectionItemData& record) {
    return {record.dwLocalAddr, record.dwLocalPort, record.dwRemoteAddr, record.dwRemotePort};
}

UdpKey UdpKeyOfRecord(const ConnectionItemData& record) {
    return {record.dwLocalAddr, record.dwLocalPort};
}

// Precondition: the record is IPv6 (KindOf gave Tcp6 or Udp6), since Ipv6() is dereferenced
// without a check.
Tcp6Key Tcp6KeyOfRecord(const ConnectionItemData& record) {
    const Ipv6Endpoints& addresses = *record.Ipv6();
    return {addresses.local, record.dwLocalPort, addresses.remote, record.dwRemotePort};
}

Udp6Key Udp6KeyOfRecord(const ConnectionItemData& record) {
    return {record.Ipv6()->local, record.dwLocalPort};
}

std::uint64_t HashOf(const Ipv6Address& address, std::uint32_t port) {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    // Packs bytes 0 to 7 and 8 to 15 big-endian into two words, then mixes them in a chain with
    // the scope id and port, so every part affects the hash.
    for (std::size_t i = 0; i < 8; ++i) {
        high = (high << 8) | address.bytes[i];
        low = (low << 8) | address.bytes[i + 8];
    }
    return MixBits(high ^ MixBits(low ^ MixBits(Pair(address.scopeId, port))));
}

std::size_t Slot(RowKind kind) {
    return static_cast<std::size_t>(kind);
}

}  // namespace

std::size_t TcpKeyHash::operator()(const TcpKey& key) const {
    // The remote half is mixed before the xor, so swapping the local and remote ends gives a
    // different hash.
    return static_cast<std::size_t>(MixBits(Pair(key.localAddr, key.localPort) ^
                                            MixBits(Pair(key.remoteAddr, key.remotePort))));
}

std::size_t UdpKeyHash::operator()(const UdpKey& key) const {
    return static_cast<std::size_t>(MixBits(Pair(key.localAddr, key.localPort)));
}

std::size_t Tcp6KeyHash::operator()(const Tcp6Key& key) const {
    return static_cast<std::size_t>(HashOf(key.local, key.localPort) ^
                                    MixBits(HashOf(key.remote, key.remotePort)));
}

std::size_t Udp6KeyHash::operator()(const Udp6Key& key) const {
    return static_cast<std::size_t>(HashOf(key.local, key.localPort));
}

RowKind KindOf(const ConnectionItemData& record) {
    if (record.IsIpv6()) {
        return record.IsTcp() ? RowKind::Tcp6 : RowKind::Udp6;
    }
    return record.IsTcp() ? RowKind::Tcp : RowKind::Udp;
}

Tcp6Key KeyOf(const Tcp6EndpointRow& row) {
    return {{row.ucLocalAddr, row.dwLocalScopeId},
            row.dwLocalPort,
            {row.ucRemoteAddr, row.dwRemoteScopeId},
            row.dwRemotePort};
}

Udp6Key KeyOf(const Udp6EndpointRow& row) {
    return {{row.ucLocalAddr, row.dwLocalScopeId}, row.dwLocalPort};
}

TcpKey KeyOf(const TcpEndpointRow& row) {
    return {row.dwLocalAddr, row.dwLocalPort, row.dwRemoteAddr, row.dwRemotePort};
}

UdpKey KeyOf(const UdpEndpointRow& row) {
    return {row.dwLocalAddr, row.dwLocalPort};
}

template <typename Map, typename Key>
ConnectionItemData* ConnectionIndex::Find(Map& map, const Key& key, std::uint64_t socketId,
                                          std::uint64_t pass, std::uint64_t orderGeneration) {
    const auto found = map.find(key);
    if (found == map.end()) {
        return nullptr;
    }
    Entry& entry = found->second;
    // Without a socket id the whole group counts as seen, once per pass. The entry's seenPass
    // stops a second lookup of the same key from counting its members again.
    if (socketId == 0) {
        if (entry.seenPass != pass) {
            entry.seenPass = pass;
            CountSeen(pass, MarkMembers(entry.rows, pass));
        }
        return entry.rows.First(orderGeneration);
    }
    // With a socket id only the matching member is used, or else the first member with no socket
    // yet. That member then takes the id on the next line, tying it to this socket from then on.
    ConnectionItemData* record = MemberOfSocket(entry.rows, socketId);
    if (record == nullptr) {
        return nullptr;
    }
    record->socketId_ = socketId;
    // Counted once per pass, however often the socket is looked up.
    if (record->seenPass_ != pass) {
        record->seenPass_ = pass;
        CountSeen(pass, 1);
    }
    return record;
}

ConnectionItemData* ConnectionIndex::MemberOfSocket(RowGroup& rows, std::uint64_t socketId) {
    // Almost every group has one member; the sockets that share a key (listeners on one port)
    // are few.
    ConnectionItemData* same = nullptr;
    ConnectionItemData* unidentified = nullptr;
    rows.ForEach([&same, &unidentified, socketId](ConnectionItemData* member) {
        // An exact match wins over an unidentified member, even when the unidentified one came
        // first.
        if (member->socketId_ == socketId) {
            same = member;
        } else if (member->socketId_ == 0 && unidentified == nullptr) {
            unidentified = member;
        }
    });
    return same != nullptr ? same : unidentified;
}

std::size_t ConnectionIndex::MarkMembers(RowGroup& rows, std::uint64_t pass) {
    std::size_t marked = 0;
    rows.ForEach([pass, &marked](ConnectionItemData* member) {
        if (member->seenPass_ != pass) {
            member->seenPass_ = pass;
            ++marked;
        }
    });
    return marked;
}

void ConnectionIndex::CountSeen(std::uint64_t pass, std::size_t records) {
    // The count belongs to one pass. The first count of a new pass resets it, so no reset call is
    // needed between passes.
    if (countedPass_ != pass) {
        countedPass_ = pass;
        seenRows_ = 0;
    }
    seenRows_ += records;
}

bool ConnectionIndex::AllSeen(RowKind kind, std::uint64_t pass) const {
    // A pass in which nothing was counted has seen 0 rows, which matches only a kind that holds no
    // rows.
    const std::size_t seen = countedPass_ == pass ? seenRows_ : 0;
    return seen == rows_[Slot(kind)];
}

template <typename Map, typename Key>
bool ConnectionIndex::EraseFrom(Map& map, const Key& key, ConnectionItemData& record,
                                std::uint64_t orderGeneration) {
    const auto found = map.find(key);
    // False when the key or the row is absent, so Erase does not lower the row count for a row
    // that was never indexed.
    if (found == map.end() || !found->second.rows.Remove(&record, orderGeneration)) {
        return false;
    }
    // Empty groups are dropped, so a key's entry exists only while it has rows.
    if (found->second.rows.Empty()) {
        map.erase(found);
    }
    return true;
}

// Sizes only the map of the given kind, so loading a table of that size does not rehash it.
void ConnectionIndex::Reserve(RowKind kind, std::size_t rows) {
    switch (kind) {
        case RowKind::Tcp:
            tcp_.reserve(rows);
            break;
        case RowKind::Udp:
            udp_.reserve(rows);
            break;
        case RowKind::Tcp6:
            tcp6_.reserve(rows);
            break;
        case RowKind::Udp6:
            udp6_.reserve(rows);
            break;
    }
}

void ConnectionIndex::Insert(ConnectionItemData& record, std::uint64_t pass,
                             std::uint64_t orderGeneration) {
    const RowKind kind = KindOf(record);
    Entry& entry = kind == RowKind::Tcp    ? tcp_[KeyOfRecord(record)]
                   : kind == RowKind::Udp  ? udp_[UdpKeyOfRecord(record)]
                   : kind == RowKind::Tcp6 ? tcp6_[Tcp6KeyOfRecord(record)]
                                           : udp6_[Udp6KeyOfRecord(record)];
    entry.rows.Add(&record, true, orderGeneration);
    ++rows_[Slot(kind)];
    if (entry.seenPass == pass || record.socketId_ != 0) {
        // A row of a known socket is seen for itself alone.
        record.seenPass_ = pass;
        CountSeen(pass, 1);
    } else {
        // Marking the whole group keeps "every row with a seen key is marked" true.
        entry.seenPass = pass;
        CountSeen(pass, MarkMembers(entry.rows, pass));
    }
}

void ConnectionIndex::Erase(ConnectionItemData& record, std::uint64_t orderGeneration) {
    const RowKind kind = KindOf(record);
    bool erased = false;
    switch (kind) {
        case RowKind::Tcp:
            erased = EraseFrom(tcp_, KeyOfRecord(record), record, orderGeneration);
            break;
        case RowKind::Udp:
            erased = EraseFrom(udp_, UdpKeyOfRecord(record), record, orderGeneration);
            break;
        case RowKind::Tcp6:
            erased = EraseFrom(tcp6_, Tcp6KeyOfRecord(record), record, orderGeneration);
            break;
        case RowKind::Udp6:
            erased = EraseFrom(udp6_, Udp6KeyOfRecord(record), record, orderGeneration);
            break;
    }
    // Lowered only when the row was actually found in its map.
    rows_[Slot(kind)] -= erased ? 1 : 0;
    // Rows with handle 0 are not looked for in the handle map.
    if (record.lookupHandle_ != 0) {
        EraseHandle(record, orderGeneration);
    }
}

void ConnectionIndex::EraseHandle(ConnectionItemData& record, std::uint64_t orderGeneration) {
    const auto found = handles_.find(record.lookupHandle_);
    // Like the key groups, a handle's group is removed only once it is empty.
    if (found != handles_.end() && found->second.Remove(&record, orderGeneration) &&
        found->second.Empty()) {
        handles_.erase(found);
    }
}

ConnectionItemData* ConnectionIndex::FindTcp(const TcpKey& key, std::uint64_t socketId,
                                             std::uint64_t pass, std::uint64_t orderGeneration) {
    return Find(tcp_, key, socketId, pass, orderGeneration);
}

ConnectionItemData* ConnectionIndex::FindUdp(const UdpKey& key, std::uint64_t pass,
                                             std::uint64_t orderGeneration) {
    // UDP rows are never told apart by socket: socket id 0 makes Find mark the key's whole group
    // and return its first row.
    return Find(udp_, key, 0, pass, orderGeneration);
}

ConnectionItemData* ConnectionIndex::FindTcp(const Tcp6Key& key, std::uint64_t socketId,
                                             std::uint64_t pass, std::uint64_t orderGeneration) {
    return Find(tcp6_, key, socketId, pass, orderGeneration);
}

ConnectionItemData* ConnectionIndex::FindUdp(const Udp6Key& key, std::uint64_t pass,
                                             std::uint64_t orderGeneration) {
    return Find(udp6_, key, 0, pass, orderGeneration);
}

void ConnectionIndex::InsertHandle(ConnectionItemData& record, std::uint64_t orderGeneration) {
    // A handle is set while its row is rendered, and that row need not be the newest.
    handles_[record.lookupHandle_].Add(&record, false, orderGeneration);
}

// Null for a handle with no rows. The pointer is into the map and stays valid until that handle's
// group is erased.
RowGroup* ConnectionIndex::HandleGroup(std::uint32_t handle) {
    const auto found = handles_.find(handle);
    return found == handles_.end() ? nullptr : &found->second;
}

}  // namespace konnexa

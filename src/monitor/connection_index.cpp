#include "monitor/connection_index.h"

namespace konnexa {
namespace {

std::uint64_t Mix(std::uint64_t value) {
    value ^= value >> 30;
    value *= 0xBF58476D1CE4E5B9ull;
    value ^= value >> 27;
    value *= 0x94D049BB133111EBull;
    value ^= value >> 31;
    return value;
}

std::uint64_t Pair(std::uint32_t high, std::uint32_t low) {
    return (std::uint64_t{high} << 32) | low;
}

TcpKey KeyOfRecord(const ConnectionItemData& record) {
    return {record.dwLocalAddr, record.dwLocalPort, record.dwRemoteAddr, record.dwRemotePort};
}

UdpKey UdpKeyOfRecord(const ConnectionItemData& record) {
    return {record.dwLocalAddr, record.dwLocalPort};
}

}  // namespace

std::size_t TcpKeyHash::operator()(const TcpKey& key) const {
    return static_cast<std::size_t>(
        Mix(Pair(key.localAddr, key.localPort) ^ Mix(Pair(key.remoteAddr, key.remotePort))));
}

std::size_t UdpKeyHash::operator()(const UdpKey& key) const {
    return static_cast<std::size_t>(Mix(Pair(key.localAddr, key.localPort)));
}

TcpKey KeyOf(const TcpEndpointRow& row) {
    return {row.dwLocalAddr, row.dwLocalPort, row.dwRemoteAddr, row.dwRemotePort};
}

UdpKey KeyOf(const UdpEndpointRow& row) {
    return {row.dwLocalAddr, row.dwLocalPort};
}

template <typename Map, typename Key>
ConnectionItemData* ConnectionIndex::Find(Map& map, const Key& key, std::uint64_t pass,
                                          std::uint64_t orderGeneration) {
    const auto found = map.find(key);
    if (found == map.end()) {
        return nullptr;
    }
    Entry& entry = found->second;
    if (entry.seenPass != pass) {
        entry.seenPass = pass;
        CountSeen(pass, entry.rows.ForEach(
                            [pass](ConnectionItemData* record) { record->seenPass_ = pass; }));
    }
    return entry.rows.First(orderGeneration);
}

void ConnectionIndex::CountSeen(std::uint64_t pass, std::size_t records) {
    if (countedPass_ != pass) {
        countedPass_ = pass;
        seenRows_ = 0;
    }
    seenRows_ += records;
}

bool ConnectionIndex::AllSeen(ConnectionProtocol protocol, std::uint64_t pass) const {
    const std::size_t seen = countedPass_ == pass ? seenRows_ : 0;
    return seen == (protocol == ConnectionProtocol::Tcp ? tcpRows_ : udpRows_);
}

template <typename Map, typename Key>
bool ConnectionIndex::EraseFrom(Map& map, const Key& key, ConnectionItemData& record,
                                std::uint64_t orderGeneration) {
    const auto found = map.find(key);
    if (found == map.end() || !found->second.rows.Remove(&record, orderGeneration)) {
        return false;
    }
    if (found->second.rows.Empty()) {
        map.erase(found);
    }
    return true;
}

void ConnectionIndex::Reserve(ConnectionProtocol protocol, std::size_t rows) {
    if (protocol == ConnectionProtocol::Tcp) {
        tcp_.reserve(rows);
    } else {
        udp_.reserve(rows);
    }
}

void ConnectionIndex::Insert(ConnectionItemData& record, std::uint64_t pass,
                             std::uint64_t orderGeneration) {
    Entry& entry = record.IsTcp() ? tcp_[KeyOfRecord(record)] : udp_[UdpKeyOfRecord(record)];
    entry.rows.Add(&record, true, orderGeneration);
    ++(record.IsTcp() ? tcpRows_ : udpRows_);
    if (entry.seenPass == pass) {
        record.seenPass_ = pass;
        CountSeen(pass, 1);
    } else {
        // Marking the whole group keeps "every row with a seen key is marked" true.
        entry.seenPass = pass;
        CountSeen(pass, entry.rows.ForEach(
                            [pass](ConnectionItemData* member) { member->seenPass_ = pass; }));
    }
}

void ConnectionIndex::Erase(ConnectionItemData& record, std::uint64_t orderGeneration) {
    if (record.IsTcp()) {
        tcpRows_ -= EraseFrom(tcp_, KeyOfRecord(record), record, orderGeneration) ? 1 : 0;
    } else {
        udpRows_ -= EraseFrom(udp_, UdpKeyOfRecord(record), record, orderGeneration) ? 1 : 0;
    }
    if (record.lookupHandle_ != 0) {
        EraseHandle(record, orderGeneration);
    }
}

void ConnectionIndex::EraseHandle(ConnectionItemData& record, std::uint64_t orderGeneration) {
    const auto found = handles_.find(record.lookupHandle_);
    if (found != handles_.end() && found->second.Remove(&record, orderGeneration) &&
        found->second.Empty()) {
        handles_.erase(found);
    }
}

ConnectionItemData* ConnectionIndex::FindTcp(const TcpKey& key, std::uint64_t pass,
                                             std::uint64_t orderGeneration) {
    return Find(tcp_, key, pass, orderGeneration);
}

ConnectionItemData* ConnectionIndex::FindUdp(const UdpKey& key, std::uint64_t pass,
                                             std::uint64_t orderGeneration) {
    return Find(udp_, key, pass, orderGeneration);
}

void ConnectionIndex::InsertHandle(ConnectionItemData& record, std::uint64_t orderGeneration) {
    // A handle is set while its row is rendered, and that row need not be the newest.
    handles_[record.lookupHandle_].Add(&record, false, orderGeneration);
}

RowGroup* ConnectionIndex::HandleGroup(std::uint32_t handle) {
    const auto found = handles_.find(handle);
    return found == handles_.end() ? nullptr : &found->second;
}

}  // namespace konnexa

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "monitor/connection_item_data.h"

namespace konnexa {

// The records of the rows that share a key or a lookup handle, kept in list order. Almost every
// group has one member; a group of many (listeners sharing a port) is put back into list order
// once after the list was reordered, so finding its first or last member stays cheap.
class RowGroup {
public:
    // Adds a record; newest says that its row was appended last and so stands behind every
    // other row.
    void Add(ConnectionItemData* record, bool newest, std::uint64_t orderGeneration);
    // False when the record is no member.
    bool Remove(const ConnectionItemData* record, std::uint64_t orderGeneration);

    // The members of the first and the last row in list order; null for an empty group.
    ConnectionItemData* First(std::uint64_t orderGeneration);
    ConnectionItemData* Last(std::uint64_t orderGeneration);

    // In no particular order.
    std::span<ConnectionItemData* const> Members() const;
    bool Empty() const { return single_ == nullptr && many_.empty(); }

private:
    void Order(std::uint64_t orderGeneration);

    // One member lives in single_; two or more live in many_ and single_ is null.
    ConnectionItemData* single_ = nullptr;
    std::vector<ConnectionItemData*> many_;
    // many_ is in list order while this equals the list's order generation.
    static constexpr std::uint64_t kUnordered = ~std::uint64_t{0};
    std::uint64_t orderedFor_ = 0;
};

struct TcpKey {
    std::uint32_t localAddr = 0;
    std::uint32_t localPort = 0;
    std::uint32_t remoteAddr = 0;
    std::uint32_t remotePort = 0;

    friend bool operator==(const TcpKey&, const TcpKey&) = default;
};

struct UdpKey {
    std::uint32_t localAddr = 0;
    std::uint32_t localPort = 0;

    friend bool operator==(const UdpKey&, const UdpKey&) = default;
};

struct TcpKeyHash {
    std::size_t operator()(const TcpKey& key) const;
};

struct UdpKeyHash {
    std::size_t operator()(const UdpKey& key) const;
};

// Finds the rows of the connection list by endpoint key and by lookup handle in constant time,
// with the answers a scan of the list in its order would give. It also tells, per pass over a
// snapshot, which rows' keys the snapshot held.
class ConnectionIndex {
public:
    // The record was just attached to the row appended last; its key counts as seen in pass.
    void Insert(ConnectionItemData& record, std::uint64_t pass, std::uint64_t orderGeneration);
    // Forgets the record and its lookup handle; a record that is not known is ignored.
    void Erase(ConnectionItemData& record, std::uint64_t orderGeneration);

    // The record of the first row in list order with this key, or null. Marks every row with
    // the key as seen in pass.
    ConnectionItemData* FindTcp(const TcpKey& key, std::uint64_t pass,
                                std::uint64_t orderGeneration);
    ConnectionItemData* FindUdp(const UdpKey& key, std::uint64_t pass,
                                std::uint64_t orderGeneration);

    // True when every row of the protocol has been marked as seen in pass, so that no row
    // needs to go.
    bool AllSeen(ConnectionProtocol protocol, std::uint64_t pass) const;

    // The record's lookup handle was just set.
    void InsertHandle(ConnectionItemData& record, std::uint64_t orderGeneration);
    // The rows whose lookup handle is handle, or null.
    RowGroup* HandleGroup(std::uint32_t handle);

private:
    struct Entry {
        RowGroup rows;
        std::uint64_t seenPass = 0;
    };

    template <typename Map, typename Key>
    ConnectionItemData* Find(Map& map, const Key& key, std::uint64_t pass,
                             std::uint64_t orderGeneration);
    template <typename Map, typename Key>
    static bool EraseFrom(Map& map, const Key& key, ConnectionItemData& record,
                          std::uint64_t orderGeneration);
    void CountSeen(std::uint64_t pass, std::size_t records);
    void EraseHandle(ConnectionItemData& record, std::uint64_t orderGeneration);

    std::unordered_map<TcpKey, Entry, TcpKeyHash> tcp_;
    std::unordered_map<UdpKey, Entry, UdpKeyHash> udp_;
    std::unordered_map<std::uint32_t, RowGroup> handles_;
    // Rows in the index per protocol, and how many of them the pass countedPass_ has marked.
    std::size_t tcpRows_ = 0;
    std::size_t udpRows_ = 0;
    std::uint64_t countedPass_ = 0;
    std::size_t seenRows_ = 0;
};

TcpKey KeyOf(const TcpEndpointRow& row);
UdpKey KeyOf(const UdpEndpointRow& row);

}  // namespace konnexa

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "monitor/connection_item_data.h"
#include "monitor/row_group.h"

namespace konnexa {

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

struct Tcp6Key {
    Ipv6Address local;
    std::uint32_t localPort = 0;
    Ipv6Address remote;
    std::uint32_t remotePort = 0;

    friend bool operator==(const Tcp6Key&, const Tcp6Key&) = default;
};

struct Udp6Key {
    Ipv6Address local;
    std::uint32_t localPort = 0;

    friend bool operator==(const Udp6Key&, const Udp6Key&) = default;
};

// The four kinds of rows, each matched against its own table.
enum class RowKind : std::uint8_t { Tcp, Udp, Tcp6, Udp6 };
RowKind KindOf(const ConnectionItemData& record);

struct TcpKeyHash {
    std::size_t operator()(const TcpKey& key) const;
};

struct UdpKeyHash {
    std::size_t operator()(const UdpKey& key) const;
};

struct Tcp6KeyHash {
    std::size_t operator()(const Tcp6Key& key) const;
};

struct Udp6KeyHash {
    std::size_t operator()(const Udp6Key& key) const;
};

// Finds the rows of the connection list by endpoint key and by lookup handle in constant time,
// with the answers a scan of the list in its order would give. It also tells, per pass over a
// snapshot, which rows' keys the snapshot held.
class ConnectionIndex {
public:
    // The record was just attached to the row appended last; its key counts as seen in pass.
    void Insert(ConnectionItemData& record, std::uint64_t pass, std::uint64_t orderGeneration);
    // Makes room for this many rows of the kind, so that a large first fill does not grow the
    // tables step by step.
    void Reserve(RowKind kind, std::size_t rows);
    // Forgets the record and its lookup handle; a record that is not known is ignored.
    void Erase(ConnectionItemData& record, std::uint64_t orderGeneration);

    // The record of the first row in list order with this key, or null. Marks every row with
    // the key as seen in pass.
    ConnectionItemData* FindUdp(const UdpKey& key, std::uint64_t pass,
                                std::uint64_t orderGeneration);
    // The same for a TCP row with a socket identity other than 0: only a row of that socket
    // answers, or else one whose socket had no identity yet, which takes this one; and only
    // that row is marked as seen. A row of another socket with the same key is another
    // connection, which ended. With identity 0 they work as FindUdp.
    ConnectionItemData* FindTcp(const TcpKey& key, std::uint64_t socketId, std::uint64_t pass,
                                std::uint64_t orderGeneration);
    ConnectionItemData* FindTcp(const Tcp6Key& key, std::uint64_t socketId, std::uint64_t pass,
                                std::uint64_t orderGeneration);
    ConnectionItemData* FindUdp(const Udp6Key& key, std::uint64_t pass,
                                std::uint64_t orderGeneration);

    // True when every row of the kind has been marked as seen in pass, so that no row needs to
    // go.
    bool AllSeen(RowKind kind, std::uint64_t pass) const;
    // How many rows of the kind the list holds.
    std::size_t Rows(RowKind kind) const { return rows_[static_cast<std::size_t>(kind)]; }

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
    ConnectionItemData* Find(Map& map, const Key& key, std::uint64_t socketId, std::uint64_t pass,
                             std::uint64_t orderGeneration);
    // The member of the socket, else one without identity, else null.
    static ConnectionItemData* MemberOfSocket(RowGroup& rows, std::uint64_t socketId);
    // Marks the members not yet marked in pass; how many those were.
    static std::size_t MarkMembers(RowGroup& rows, std::uint64_t pass);
    template <typename Map, typename Key>
    static bool EraseFrom(Map& map, const Key& key, ConnectionItemData& record,
                          std::uint64_t orderGeneration);
    void CountSeen(std::uint64_t pass, std::size_t records);
    void EraseHandle(ConnectionItemData& record, std::uint64_t orderGeneration);

    std::unordered_map<TcpKey, Entry, TcpKeyHash> tcp_;
    std::unordered_map<UdpKey, Entry, UdpKeyHash> udp_;
    std::unordered_map<Tcp6Key, Entry, Tcp6KeyHash> tcp6_;
    std::unordered_map<Udp6Key, Entry, Udp6KeyHash> udp6_;
    std::unordered_map<std::uint32_t, RowGroup> handles_;
    // Rows in the index per kind, and how many of them the pass countedPass_ has marked.
    std::array<std::size_t, 4> rows_{};
    std::uint64_t countedPass_ = 0;
    std::size_t seenRows_ = 0;
};

TcpKey KeyOf(const TcpEndpointRow& row);
UdpKey KeyOf(const UdpEndpointRow& row);
Tcp6Key KeyOf(const Tcp6EndpointRow& row);
Udp6Key KeyOf(const Udp6EndpointRow& row);

}  // namespace konnexa

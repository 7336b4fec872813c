/*
 * Builds the connection record from each of the four endpoint row kinds, turns a record back into
 * the platform's IPv6 closing row, and finds the connection record behind a list row. The IPv4
 * constructors copy the key straight from the row, while the IPv6 ones leave both IPv4 address
 * fields 0 and keep the shared addresses, which Tcp6Row reads back. The UDP forms take no state,
 * remote key or socket identity, so those stay at their defaults of 0.
 */
#include "monitor/connection_item_data.h"

#include <typeinfo>
#include <utility>

namespace konnexa {

ConnectionItemData::ConnectionItemData(const TcpEndpointRow& row)
    : dwState(row.dwState),
      dwLocalAddr(row.dwLocalAddr),
      dwLocalPort(row.dwLocalPort),
      dwRemoteAddr(row.dwRemoteAddr),
      dwRemotePort(row.dwRemotePort),
      protocol_(ConnectionProtocol::Tcp),
      socketId_(row.socketId) {}

// A UDP endpoint has no peer, so its remote fields are fixed at 0 and dwState keeps its default of
// 0.
ConnectionItemData::ConnectionItemData(const UdpEndpointRow& row)
    : dwLocalAddr(row.dwLocalAddr),
      dwLocalPort(row.dwLocalPort),
      dwRemoteAddr(0),
      dwRemotePort(0),
      protocol_(ConnectionProtocol::Udp) {}

// Both IPv4 address fields are 0 in the IPv6 forms, so only the shared addresses tell IPv6 records
// apart.
ConnectionItemData::ConnectionItemData(const Tcp6EndpointRow& row,
                                       std::shared_ptr<const Ipv6Endpoints> addresses)
    : dwState(row.dwState),
      dwLocalAddr(0),
      dwLocalPort(row.dwLocalPort),
      dwRemoteAddr(0),
      dwRemotePort(row.dwRemotePort),
      protocol_(ConnectionProtocol::Tcp),
      socketId_(row.socketId),
      ipv6_(std::move(addresses)) {}

ConnectionItemData::ConnectionItemData(const Udp6EndpointRow& row,
                                       std::shared_ptr<const Ipv6Endpoints> addresses)
    : dwLocalAddr(0),
      dwLocalPort(row.dwLocalPort),
      dwRemoteAddr(0),
      dwRemotePort(0),
      protocol_(ConnectionProtocol::Udp),
      ipv6_(std::move(addresses)) {}

MibTcp6Row ConnectionItemData::Tcp6Row() const {
    MibTcp6Row row;
    row.dwState = dwState;
    row.dwLocalPort = dwLocalPort;
    row.dwRemotePort = dwRemotePort;
    // An IPv4 record has no addresses to copy, so the address fields stay as the
    // default-constructed row has them, while the state and ports are still copied.
    if (ipv6_) {
        row.localAddr = ipv6_->local;
        row.remoteAddr = ipv6_->remote;
    }
    return row;
}

// The class is final, so comparing the exact type answers what a dynamic_cast would, faster.
ConnectionItemData* ConnectionDataOf(ReportRow& row) {
    // A row without a record, or with a record of any other type, yields null.
    ReportRecord* record = row.record.get();
    return record != nullptr && typeid(*record) == typeid(ConnectionItemData)
               ? static_cast<ConnectionItemData*>(record)
               : nullptr;
}

const ConnectionItemData* ConnectionDataOf(const ReportRow& row) {
    const ReportRecord* record = row.record.get();
    return record != nullptr && typeid(*record) == typeid(ConnectionItemData)
               ? static_cast<const ConnectionItemData*>(record)
               : nullptr;
}

}  // namespace konnexa

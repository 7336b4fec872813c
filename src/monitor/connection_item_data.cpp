#include "monitor/connection_item_data.h"

#include <typeinfo>

namespace konnexa {

ConnectionItemData::ConnectionItemData(const TcpEndpointRow& row)
    : dwState(row.dwState),
      dwLocalAddr(row.dwLocalAddr),
      dwLocalPort(row.dwLocalPort),
      dwRemoteAddr(row.dwRemoteAddr),
      dwRemotePort(row.dwRemotePort),
      protocol_(ConnectionProtocol::Tcp) {}

ConnectionItemData::ConnectionItemData(const UdpEndpointRow& row)
    : dwLocalAddr(row.dwLocalAddr),
      dwLocalPort(row.dwLocalPort),
      dwRemoteAddr(0),
      dwRemotePort(0),
      protocol_(ConnectionProtocol::Udp) {}

// The class is final, so comparing the exact type answers what a dynamic_cast would, faster.
ConnectionItemData* ConnectionDataOf(ReportRow& row) {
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

#include "monitor/connection_item_data.h"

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

ConnectionItemData* ConnectionDataOf(ReportRow& row) {
    return dynamic_cast<ConnectionItemData*>(row.record.get());
}

const ConnectionItemData* ConnectionDataOf(const ReportRow& row) {
    return dynamic_cast<const ConnectionItemData*>(row.record.get());
}

}  // namespace konnexa

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "monitor/change_marks.h"
#include "monitor/connection_traffic.h"
#include "monitor/report_list.h"
#include "platform/connection_closer.h"
#include "platform/endpoint_rows.h"

namespace konnexa {

enum class ConnectionProtocol : std::uint8_t { Tcp, Udp };

// The addresses of an IPv6 row, with their numeric texts (zone included) as the row was made;
// shared with the journal, which keeps them after the row has gone.
struct Ipv6Endpoints {
    Ipv6Address local;
    Ipv6Address remote;
    std::string localText;
    std::string remoteText;
};

// The record of one row of the connection list, in its TCP or its UDP form, of the IPv4 or the
// IPv6 family. The key fields (addresses and ports) are fixed when the row is made; the row
// owns the record. An IPv6 record keeps its addresses in Ipv6(); its IPv4 address fields are 0.
class ConnectionItemData final : public ReportRecord {
public:
    // The TCP form: state and key of the endpoint.
    explicit ConnectionItemData(const TcpEndpointRow& row);
    // The UDP form: local address and port; the state and remote fields stay 0.
    explicit ConnectionItemData(const UdpEndpointRow& row);
    // The IPv6 forms; addresses holds the row's addresses.
    ConnectionItemData(const Tcp6EndpointRow& row, std::shared_ptr<const Ipv6Endpoints> addresses);
    ConnectionItemData(const Udp6EndpointRow& row, std::shared_ptr<const Ipv6Endpoints> addresses);

    ConnectionProtocol Protocol() const { return protocol_; }
    bool IsTcp() const { return protocol_ == ConnectionProtocol::Tcp; }
    bool IsIpv6() const { return ipv6_ != nullptr; }
    // The addresses of an IPv6 row; null for an IPv4 row.
    const Ipv6Endpoints* Ipv6() const { return ipv6_.get(); }
    const std::shared_ptr<const Ipv6Endpoints>& SharedIpv6() const { return ipv6_; }

    // What the row's tag for grouping by process is made of lies first, on one cache line with
    // the monitor's mark of the last pass and the traffic, which grouping reads of the rows
    // that have figures: a refresh has just touched that line, so grouping after it finds it.
    //
    // The process column's text, the same object for the rows of one owner that a refresh
    // added: grouping by process compares these before it reads any text. Null for a record
    // that no monitor made.
    std::shared_ptr<const std::string> processText;

    // The endpoint's state as last seen. The close command sets kTcpStateDeleteTcb before it
    // hands TcpRow() to the platform; the next refresh writes the real state back.
    std::uint32_t dwState = 0;
    const std::uint32_t dwLocalAddr;
    const std::uint32_t dwLocalPort;
    const std::uint32_t dwRemoteAddr;
    const std::uint32_t dwRemotePort;

private:
    ConnectionProtocol protocol_;
    // The kernel's identity of a TCP row's socket (TcpEndpointRow::socketId); 0 while the
    // system has given none.
    std::uint64_t socketId_ = 0;
    // The last pass of the monitor whose snapshot held the record's key.
    std::uint64_t seenPass_ = 0;

public:
    // Bytes and rates of a TCP row, known only while the source delivers them.
    ConnectionTraffic traffic;

    std::uint64_t SocketId() const { return socketId_; }

    // State and key as the platform's connection-closing call takes them.
    MibTcpRow TcpRow() const {
        return {dwState, dwLocalAddr, dwLocalPort, dwRemoteAddr, dwRemotePort};
    }
    // The same for an IPv6 row (addresses :: for an IPv4 row).
    MibTcp6Row Tcp6Row() const;

    // 0 until a host-name lookup has been started for the row; from then on that lookup's
    // handle, whether it is pending, answered or failed.
    std::uint32_t LookupHandle() const { return lookupHandle_; }
    // The name a successful lookup answered, checked for display; nothing before that, and for
    // good after a failed lookup.
    const std::optional<std::string>& HostName() const { return hostName_; }

    // The row's last change that a view may mark for a while: None for rows of a first fill,
    // New for rows added later, StateChanged after a new TCP state; and when it happened, in
    // milliseconds of the monitor's clock.
    ChangeKind LastChange() const { return lastChange_; }
    std::int64_t LastChangeAt() const { return lastChangeAt_; }
    ChangeMark MarkAt(std::int64_t now, ChangeMarkTiming timing = {}) const {
        return ChangeMarkAt(lastChange_, lastChangeAt_, now, timing);
    }

private:
    friend class ConnectionMonitor;
    friend class ConnectionIndex;
    friend class RowGroup;

    std::shared_ptr<const Ipv6Endpoints> ipv6_;
    bool lookupPending_ = false;
    std::uint32_t lookupHandle_ = 0;
    std::optional<std::string> hostName_;
    ChangeKind lastChange_ = ChangeKind::None;
    std::int64_t lastChangeAt_ = 0;
    // Bookkeeping of the monitor's index: the row that owns the record.
    const ReportRow* row_ = nullptr;
};

// The connection record of a row, or null when it carries none.
ConnectionItemData* ConnectionDataOf(ReportRow& row);
const ConnectionItemData* ConnectionDataOf(const ReportRow& row);

}  // namespace konnexa

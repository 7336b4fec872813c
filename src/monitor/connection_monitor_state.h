#pragma once

// The inside of ConnectionMonitor, shared by the files that implement it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "monitor/connection_index.h"
#include "monitor/connection_item_data.h"
#include "monitor/connection_monitor.h"

namespace konnexa {

struct ConnectionMonitor::State {
    State(ConnectionMonitor& monitor, MonitorSeams monitorSeams);

    // Reconciliation (connection_monitor.cpp). The templates take the rows of either family.
    template <typename Row>
    void TcpPass(const EndpointSnapshot<Row>& snapshot, bool rebuild);
    template <typename Row>
    void UdpPass(const EndpointSnapshot<Row>& snapshot, bool rebuild);
    void DropUnestablished();
    template <typename Row>
    void UpdateTcpRow(ConnectionItemData& record, const Row& row);
    // A kept row whose names, state or traffic's presence changed.
    void ChangeTcpRow(ConnectionItemData& record, std::uint32_t state);
    void UpdateUdpRow(ConnectionItemData& record);
    template <typename Row>
    void AddTcpRow(const Row& row, bool ownerPidsKnown, bool rebuild);
    template <typename Row>
    void AddUdpRow(const Row& row, bool ownerPidsKnown, bool rebuild);
    void RenderTcpAddresses(std::size_t index, ConnectionItemData& record);
    void RenderLocalAddress(std::size_t index, ConnectionItemData& record);
    void RemoveUnseen(RowKind kind);
    std::size_t DeleteIpv6Rows();
    // The record of a new row of the kind of its table row.
    std::unique_ptr<ConnectionItemData> MakeRecord(const TcpEndpointRow& row);
    std::unique_ptr<ConnectionItemData> MakeRecord(const UdpEndpointRow& row);
    std::unique_ptr<ConnectionItemData> MakeRecord(const Tcp6EndpointRow& row);
    std::unique_ptr<ConnectionItemData> MakeRecord(const Udp6EndpointRow& row);
    // The numeric text of an IPv6 address with its zone's name.
    std::string Ipv6Text(const Ipv6Address& address);
    std::size_t AttachRecord(std::unique_ptr<ConnectionItemData> record);
    std::string NewCaption(std::string_view protocol, bool rebuild);
    std::shared_ptr<const std::string> ProcessText(bool ownerPidsKnown, std::uint32_t pid);
    // Sets a cell only when its text changes, so that a view hears of real changes alone.
    void SetText(std::size_t index, int subItem, std::string text);

    // Naming (endpoint_naming.cpp).
    std::string AddressText(std::uint32_t address, bool isLocal, ConnectionItemData* record);
    // The same for the local (remote false) or remote address of an IPv6 row.
    std::string Ipv6AddressText(ConnectionItemData& record, bool remote);
    // The name a started lookup of the row has answered, else the numeric text; starts the
    // lookup when the row has none yet.
    template <typename StartLookup>
    std::string LookedUpName(ConnectionItemData& record, std::string numeric, StartLookup start);
    void ForgetRow(ReportRow& row);

    std::uint64_t OrderGeneration() const { return list.OrderGeneration(); }

    ConnectionMonitor& owner;
    MonitorSeams seams;
    ConnectionIndex index;
    // Counts the passes over snapshots; the index marks the keys each pass saw.
    std::uint64_t pass = 0;
    RefreshFigures figures;
    // The time of the running call, and of the latest change mark.
    std::int64_t now = 0;
    std::optional<std::int64_t> latestChangeAt;
    void Mark(ConnectionItemData& record, ChangeKind kind);
    // Lookups started for rows that are still waiting for their answer.
    std::size_t pendingLookups = 0;
    // Process texts of the running call: one platform lookup per process and call.
    std::unordered_map<std::uint32_t, std::shared_ptr<const std::string>> processTexts;
    std::shared_ptr<const std::string> unknownProcess;
    // Last, so that it goes first: its rows' deletion reaches into the members above.
    ReportList list;
};

}  // namespace konnexa

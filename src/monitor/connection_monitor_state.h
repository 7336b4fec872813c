#pragma once

// The inside of ConnectionMonitor, shared by the files that implement it.

#include <cstdint>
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

    // Reconciliation (connection_monitor.cpp).
    void TcpPass(const TcpEndpointSnapshot& snapshot, bool rebuild);
    void UdpPass(const UdpEndpointSnapshot& snapshot, bool rebuild);
    void DropUnestablished();
    void UpdateTcpRow(ConnectionItemData& record, const TcpEndpointRow& row);
    void UpdateUdpRow(ConnectionItemData& record);
    void AddTcpRow(const TcpEndpointRow& row, bool ownerPidsKnown, bool rebuild);
    void AddUdpRow(const UdpEndpointRow& row, bool ownerPidsKnown, bool rebuild);
    void RenderTcpAddresses(std::size_t index, ConnectionItemData& record);
    void RenderLocalAddress(std::size_t index, const ConnectionItemData& record,
                            std::string_view protocol);
    void RemoveUnseen(ConnectionProtocol protocol);
    std::size_t AttachRecord(std::unique_ptr<ConnectionItemData> record);
    std::string NewCaption(std::string_view protocol, bool rebuild);
    std::string ProcessText(bool ownerPidsKnown, std::uint32_t pid);
    // Sets a cell only when its text changes, so that a view hears of real changes alone.
    void SetText(std::size_t index, int subItem, std::string text);

    // Naming (endpoint_naming.cpp).
    std::string AddressText(std::uint32_t address, bool isLocal, ConnectionItemData* record);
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
    std::unordered_map<std::uint32_t, std::string> processTexts;
    // Last, so that it goes first: its rows' deletion reaches into the members above.
    ReportList list;
};

}  // namespace konnexa

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "monitor/connection_monitor.h"
#include "monitor/report_list.h"

namespace konnexa::testing {

// The connection list done the plain way, step by step as the list is meant to behave: every
// search is a scan of the list, every removal check a scan of the snapshot. The tests hold the
// indexed ConnectionMonitor against it.
struct ReferenceRecord : ReportRecord {
    bool tcp = true;
    std::uint32_t dwState = 0;
    std::uint32_t dwLocalAddr = 0;
    std::uint32_t dwLocalPort = 0;
    std::uint32_t dwRemoteAddr = 0;
    std::uint32_t dwRemotePort = 0;
    std::uint32_t LookupHandle = 0;
    // What the answer wrote into the row's name buffer; nothing while none has.
    std::optional<std::string> name;
};

class ReferenceConnectionList {
public:
    explicit ReferenceConnectionList(MonitorSeams seams);
    // The rows go while the members their deletion touches are still there.
    ~ReferenceConnectionList() { list.Clear(); }

    void UpdateConnectionList(bool rebuild);
    // The lookup answer, as the socket layer first writes it into the requesting row's buffer
    // and then posts it to the window.
    void HostNameReply(const LookupAnswer& answer);
    void DeleteUdpRows();

    ConnectionSwitches switches;
    bool NamesChanged = false;
    bool AllEndpointsChanged = false;
    std::string LocalHostName;
    std::int32_t NewRowCounter = 0;
    ReportList list;

private:
    std::string FormatEndpointAddress(std::uint32_t address, bool isLocal, ReferenceRecord* record);
    std::string FormatEndpointPort(std::uint32_t portField, const char* protocol);
    std::string ProcessText(bool known, std::uint32_t pid);
    std::string Caption(const char* protocol, bool rebuild);
    void RenderTcp(std::size_t index, ReferenceRecord& record);
    void TcpPass(const TcpEndpointSnapshot& snapshot, bool rebuild);
    void UdpPass(const UdpEndpointSnapshot& snapshot, bool rebuild);
    void ListViewDeletion(ReportRow& row);

    MonitorSeams seams_;
    // The buffer each started request writes into, until it is answered or cancelled.
    std::map<std::uint32_t, ReferenceRecord*> buffers_;
};

}  // namespace konnexa::testing

#include "monitor/connection_monitor.h"

#include <chrono>
#include <cstdio>

#include "monitor/connection_columns.h"
#include "monitor/connection_monitor_state.h"
#include "monitor/scope_exit.h"

namespace konnexa {
namespace {

constexpr std::string_view kTcp = "TCP";
constexpr std::string_view kUdp = "UDP";
constexpr std::uint32_t kLoopbackAddress = 0x0100007F;  // 127.0.0.1

}  // namespace

std::int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ConnectionMonitor::State::State(ConnectionMonitor& monitor, MonitorSeams monitorSeams)
    : owner(monitor), seams(monitorSeams), list(ConnectionListColumns()) {
    list.SetDeletionHook([this](ReportRow& row) { ForgetRow(row); });
}

ConnectionMonitor::ConnectionMonitor(MonitorSeams seams)
    : state_(std::make_unique<State>(*this, seams)) {}

ConnectionMonitor::~ConnectionMonitor() {
    // The whole list goes at once: its started lookups are withdrawn here, and the rows then
    // go without keeping the index up to date one by one.
    ReportList& list = state_->list;
    for (std::size_t index = 0; index < list.Count(); ++index) {
        const ConnectionItemData* record = ConnectionDataOf(list.Row(index));
        if (record != nullptr && record->IsTcp() && record->lookupHandle_ != 0) {
            state_->seams.resolver.Cancel(record->lookupHandle_);
        }
    }
    list.SetDeletionHook({});
}

ReportList& ConnectionMonitor::List() {
    return state_->list;
}

const ReportList& ConnectionMonitor::List() const {
    return state_->list;
}

RefreshFigures ConnectionMonitor::LastRefresh() const {
    return state_->figures;
}

std::optional<std::int64_t> ConnectionMonitor::LatestChangeAt() const {
    return state_->latestChangeAt;
}

bool ConnectionMonitor::ChangeMarksLive(std::int64_t now, ChangeMarkTiming timing) const {
    const auto latest = state_->latestChangeAt;
    return latest && ChangeMarkAt(ChangeKind::New, *latest, now, timing).kind != ChangeKind::None;
}

void ConnectionMonitor::State::Mark(ConnectionItemData& record, ChangeKind kind) {
    record.lastChange_ = kind;
    record.lastChangeAt_ = now;
    latestChangeAt = now;
}

void ConnectionMonitor::UpdateConnectionList(bool rebuild) {
    State& state = *state_;
    state.figures = {};
    state.figures.firstFill = rebuild;
    state.now = clock ? clock() : SteadyMilliseconds();
    const ScopeExit finish([&state] {
        state.processTexts.clear();
        state.figures.rows = state.list.Count();
        // The auto-sized last column grows by one after every pass, also after one that an
        // error ended.
        state.list.SetColumnWidth(kProcessColumn, state.list.ColumnWidth(kProcessColumn) + 1);
    });
    bool complete = true;
    if (const auto tcp = state.seams.endpoints.ReadTcpEndpoints()) {
        state.TcpPass(*tcp, rebuild);
    } else {
        complete = false;
    }
    if (switches.showUdp) {
        if (const auto udp = state.seams.endpoints.ReadUdpEndpoints()) {
            state.UdpPass(*udp, rebuild);
        } else {
            complete = false;
        }
    }
    state.figures.complete = complete;
}

void ConnectionMonitor::DeleteUdpRows() {
    ReportList& list = state_->list;
    for (std::size_t index = list.Count(); index-- > 0;) {
        if (list.Row(index).imageIndex == kUdpImage) {
            list.Delete(index);
        }
    }
}

void ConnectionMonitor::State::TcpPass(const TcpEndpointSnapshot& snapshot, bool rebuild) {
    const bool allEndpoints = owner.switches.allEndpoints;
    if (!allEndpoints && owner.AllEndpointsChanged) {
        DropUnestablished();
    }
    ++pass;
    index.Reserve(ConnectionProtocol::Tcp, snapshot.rows.size());
    for (const TcpEndpointRow& row : snapshot.rows) {
        // Looked up also when the row is left out below: its key still keeps its list rows.
        ConnectionItemData* found =
            rebuild ? nullptr : index.FindTcp(KeyOf(row), pass, OrderGeneration());
        if (!allEndpoints && row.dwState != kTcpStateEstablished) {
            continue;
        }
        if (found != nullptr) {
            UpdateTcpRow(*found, row);
        } else {
            AddTcpRow(row, snapshot.OwnerPidsKnown, rebuild);
        }
    }
    if (!rebuild) {
        RemoveUnseen(ConnectionProtocol::Tcp);
    }
}

void ConnectionMonitor::State::UdpPass(const UdpEndpointSnapshot& snapshot, bool rebuild) {
    ++pass;
    index.Reserve(ConnectionProtocol::Udp, snapshot.rows.size());
    for (const UdpEndpointRow& row : snapshot.rows) {
        ConnectionItemData* found =
            rebuild ? nullptr : index.FindUdp(KeyOf(row), pass, OrderGeneration());
        if (found != nullptr) {
            UpdateUdpRow(*found);
        } else {
            AddUdpRow(row, snapshot.OwnerPidsKnown, rebuild);
        }
    }
    if (!rebuild) {
        RemoveUnseen(ConnectionProtocol::Udp);
    }
}

// Right after "all endpoints" was switched off, only established connections stay; UDP rows,
// whose status is empty, go too.
void ConnectionMonitor::State::DropUnestablished() {
    list.BeginUpdate();
    const ScopeExit endUpdate([this] { list.EndUpdate(); });
    const std::string_view established = TcpStateName(kTcpStateEstablished);
    for (std::size_t row = list.Count(); row-- > 0;) {
        if (list.Text(row, kStatusColumn) != established) {
            list.Delete(row);
            ++figures.removed;
        }
    }
}

// A kept row changes its texts only when names were switched and its status only when the
// state changed; caption, image and process stay for the row's life.
void ConnectionMonitor::State::UpdateTcpRow(ConnectionItemData& record, const TcpEndpointRow& row) {
    if (row.trafficKnown || record.traffic.known) {
        record.traffic.Update(row, now);
    }
    const bool stateChanged = record.dwState != row.dwState;
    if (!owner.NamesChanged && !stateChanged) {
        return;
    }
    const std::size_t at = list.IndexOf(*record.row_);
    if (owner.NamesChanged) {
        RenderTcpAddresses(at, record);
    }
    if (stateChanged) {
        Mark(record, ChangeKind::StateChanged);
        ++figures.stateChanges;
        record.dwState = row.dwState;
        SetText(at, SubItemOf(kStatusColumn), std::string(TcpStateName(row.dwState)));
    }
}

void ConnectionMonitor::State::UpdateUdpRow(ConnectionItemData& record) {
    if (owner.NamesChanged) {
        RenderLocalAddress(list.IndexOf(*record.row_), record, kUdp);
    }
}

void ConnectionMonitor::State::AddTcpRow(const TcpEndpointRow& row, bool ownerPidsKnown,
                                         bool rebuild) {
    // The record comes first: rendering the remote address may start a lookup whose handle it
    // keeps.
    auto owned = std::make_unique<ConnectionItemData>(row);
    ConnectionItemData& record = *owned;
    if (!rebuild) {
        Mark(record, ChangeKind::New);
    }
    if (row.trafficKnown) {
        record.traffic.Update(row, now);
    }
    const std::size_t at = AttachRecord(std::move(owned));
    const bool local = row.dwRemoteAddr == 0 || row.dwRemoteAddr == kLoopbackAddress;
    list.SetImageIndex(at, local ? kLocalTcpImage : kRemoteTcpImage);
    list.SetCaption(at, NewCaption(kTcp, rebuild));
    RenderTcpAddresses(at, record);
    SetText(at, SubItemOf(kStatusColumn), std::string(TcpStateName(row.dwState)));
    SetText(at, SubItemOf(kProcessColumn), ProcessText(ownerPidsKnown, row.dwOwningPid));
}

void ConnectionMonitor::State::AddUdpRow(const UdpEndpointRow& row, bool ownerPidsKnown,
                                         bool rebuild) {
    auto owned = std::make_unique<ConnectionItemData>(row);
    ConnectionItemData& record = *owned;
    if (!rebuild) {
        Mark(record, ChangeKind::New);
    }
    const std::size_t at = AttachRecord(std::move(owned));
    if (list.Row(at).imageIndex != kUdpImage) {
        list.SetImageIndex(at, kUdpImage);
    }
    list.SetCaption(at, NewCaption(kUdp, rebuild));
    RenderLocalAddress(at, record, kUdp);
    SetText(at, SubItemOf(kRemoteAddressColumn), "*:*");
    SetText(at, SubItemOf(kRemotePortColumn), {});
    SetText(at, SubItemOf(kStatusColumn), {});
    SetText(at, SubItemOf(kProcessColumn), ProcessText(ownerPidsKnown, row.dwOwningPid));
}

void ConnectionMonitor::State::RenderLocalAddress(std::size_t at, const ConnectionItemData& record,
                                                  std::string_view protocol) {
    SetText(at, SubItemOf(kLocalAddressColumn), AddressText(record.dwLocalAddr, true, nullptr));
    SetText(at, SubItemOf(kLocalPortColumn),
            owner.FormatEndpointPort(record.dwLocalPort, protocol));
}

void ConnectionMonitor::State::RenderTcpAddresses(std::size_t at, ConnectionItemData& record) {
    RenderLocalAddress(at, record, kTcp);
    if (record.dwRemoteAddr == 0) {
        SetText(at, SubItemOf(kRemoteAddressColumn), AddressText(0, false, nullptr));
        SetText(at, SubItemOf(kRemotePortColumn), "0");
    } else {
        SetText(at, SubItemOf(kRemoteAddressColumn),
                AddressText(record.dwRemoteAddr, false, &record));
        SetText(at, SubItemOf(kRemotePortColumn),
                owner.FormatEndpointPort(record.dwRemotePort, kTcp));
    }
}

// Rows of the protocol whose key the pass did not see, from the last to the first.
void ConnectionMonitor::State::RemoveUnseen(ConnectionProtocol protocol) {
    if (index.AllSeen(protocol, pass)) {
        return;
    }
    for (std::size_t row = list.Count(); row-- > 0;) {
        const ConnectionItemData* record = ConnectionDataOf(list.Row(row));
        if (record != nullptr && record->Protocol() == protocol && record->seenPass_ != pass) {
            list.Delete(row);
            ++figures.removed;
        }
    }
}

std::size_t ConnectionMonitor::State::AttachRecord(std::unique_ptr<ConnectionItemData> owned) {
    const std::size_t at = list.Append();
    ConnectionItemData& record = *owned;
    record.row_ = &list.Row(at);
    try {
        index.Insert(record, pass, OrderGeneration());
    } catch (...) {
        // No row may stay that the index does not know.
        list.Delete(at);
        throw;
    }
    list.SetRecord(at, std::move(owned));
    ++figures.added;
    return at;
}

// "TCP" or "UDP" in a first fill; later rows carry the next running number.
std::string ConnectionMonitor::State::NewCaption(std::string_view protocol, bool rebuild) {
    if (rebuild) {
        return std::string(protocol);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.*s %6d", static_cast<int>(protocol.size()), protocol.data(),
                  owner.NewRowCounter);
    // Counts on across the whole run; wraps like the 32-bit counter it is.
    owner.NewRowCounter =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(owner.NewRowCounter) + 1u);
    return text;
}

std::string ConnectionMonitor::State::ProcessText(bool ownerPidsKnown, std::uint32_t pid) {
    if (!ownerPidsKnown) {
        return "-";
    }
    if (const auto known = processTexts.find(pid); known != processTexts.end()) {
        return known->second;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%5u ", pid);
    std::string text = number + owner.ProcessNameOf(pid);
    processTexts.emplace(pid, text);
    return text;
}

void ConnectionMonitor::State::SetText(std::size_t at, int subItem, std::string text) {
    if (list.Text(at, subItem + 1) != text) {
        list.SetSubItem(at, subItem, std::move(text));
    }
}

}  // namespace konnexa

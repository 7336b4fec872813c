/*
 * Keeps the connection list in step with the system's endpoint tables. UpdateConnectionList reads
 * the IPv4 and IPv6 TCP and UDP snapshots in turn. Each pass raises the pass number and looks
 * every snapshot row up in the index, which marks its key as seen. It then updates the matching
 * rows or appends new ones, and deletes the rows of that kind the pass did not see. A new record
 * is attached to a list row and inserted into the index before its texts are rendered, and the
 * deletion hook set in State's constructor hands every deleted row to ForgetRow.
 */
#include "monitor/connection_monitor.h"

#include <chrono>
#include <cstdio>

#include "monitor/connection_columns.h"
#include "monitor/connection_monitor_state.h"
#include "monitor/process_groups.h"
#include "monitor/scope_exit.h"

namespace konnexa {
namespace {

constexpr std::string_view kTcp = "TCP";
constexpr std::string_view kUdp = "UDP";
constexpr std::string_view kTcp6 = "TCPv6";
constexpr std::string_view kUdp6 = "UDPv6";

}  // namespace

std::int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ConnectionMonitor::State::State(ConnectionMonitor& monitor, MonitorSeams monitorSeams)
    : owner(monitor), seams(monitorSeams), list(ConnectionListColumns()) {
    // Every deletion from the list, whoever makes it, passes through this hook, so State hears of
    // each row that leaves.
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
        // Only TCP rows are checked, and handle 0 means no lookup was ever started for the row.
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
    // Asks ChangeMarkAt whether a New mark made at the latest change would still be live at now;
    // with no change yet, the answer is false.
    return latest && ChangeMarkAt(ChangeKind::New, *latest, now, timing).kind != ChangeKind::None;
}

// Every mark also moves latestChangeAt, which ChangeMarksLive reads; all marks of one refresh
// share that refresh's now.
void ConnectionMonitor::State::Mark(ConnectionItemData& record, ChangeKind kind) {
    record.lastChange_ = kind;
    record.lastChangeAt_ = now;
    latestChangeAt = now;
}

void ConnectionMonitor::UpdateConnectionList(bool rebuild) {
    State& state = *state_;
    // The figures start at zero on each call, so LastRefresh describes only the latest refresh.
    state.figures = {};
    state.figures.firstFill = rebuild;
    // A set clock overrides the steady clock, and this one value stamps every mark of the refresh.
    state.now = clock ? clock() : SteadyMilliseconds();
    // Runs on every exit, thrown or not: it drops the per-refresh cache of process texts, so names
    // are looked up afresh next time, and takes the row count as the list then stands.
    const ScopeExit finish([&state] {
        state.processTexts.clear();
        state.figures.rows = state.list.Count();
        // The auto-sized last column grows by one after every pass, also after one that an
        // error ended.
        state.list.SetColumnWidth(kProcessColumn, state.list.ColumnWidth(kProcessColumn) + 1);
    });
    if (!switches.showIpv6) {
        // Rows of a switched-off family go at once, so no view keeps them until a restart.
        state.figures.removed += state.DeleteIpv6Rows();
    }
    // A snapshot that could not be read skips its pass, so its rows are neither updated nor
    // removed this time, and the refresh reports itself incomplete.
    bool complete = true;
    const auto tcp = state.seams.endpoints.ReadTcpEndpoints();
    if (tcp) {
        state.TcpPass(*tcp, rebuild);
    } else {
        complete = false;
    }
    // Declared outside the if so that TcpTablesRead can see both tables; it stays empty while IPv6
    // is off.
    std::optional<Tcp6EndpointSnapshot> tcp6;
    if (switches.showIpv6) {
        tcp6 = state.seams.endpoints.ReadTcp6Endpoints();
        if (tcp6) {
            state.TcpPass(*tcp6, rebuild);
        } else {
            complete = false;
        }
    }
    // The callback gets null for a table that was not read or not asked for.
    if (TcpTablesRead) {
        TcpTablesRead(tcp ? &*tcp : nullptr, tcp6 ? &*tcp6 : nullptr);
    }
    // With UDP off no UDP pass runs, so the UDP rows already in the list are neither updated nor
    // removed here.
    if (switches.showUdp) {
        if (const auto udp = state.seams.endpoints.ReadUdpEndpoints()) {
            state.UdpPass(*udp, rebuild);
        } else {
            complete = false;
        }
        if (switches.showIpv6) {
            if (const auto udp6 = state.seams.endpoints.ReadUdp6Endpoints()) {
                state.UdpPass(*udp6, rebuild);
            } else {
                complete = false;
            }
        }
    }
    state.figures.complete = complete;
}

void ConnectionMonitor::DeleteUdpRows() {
    ReportList& list = state_->list;
    // Deleting from the end keeps the indexes still to be visited valid; UDP rows are recognised
    // by the image that AddUdpRow gives them.
    for (std::size_t index = list.Count(); index-- > 0;) {
        if (list.Row(index).imageIndex == kUdpImage) {
            list.Delete(index);
        }
    }
}

void ConnectionMonitor::DeleteIpv6Rows() {
    state_->DeleteIpv6Rows();
}

std::size_t ConnectionMonitor::State::DeleteIpv6Rows() {
    // The index's row counts let the common case, with no IPv6 rows, skip the scan entirely.
    if (index.Rows(RowKind::Tcp6) + index.Rows(RowKind::Udp6) == 0) {
        return 0;
    }
    std::size_t removed = 0;
    // The deletions are batched in one update, and the ScopeExit ends the update even if a
    // deletion throws.
    list.BeginUpdate();
    const ScopeExit endUpdate([this] { list.EndUpdate(); });
    for (std::size_t row = list.Count(); row-- > 0;) {
        const ConnectionItemData* record = ConnectionDataOf(list.Row(row));
        if (record != nullptr && record->IsIpv6()) {
            list.Delete(row);
            ++removed;
        }
    }
    return removed;
}

namespace {

// These overloads, chosen by a null pointer of the row type, give each pass its kind at compile
// time.
constexpr RowKind TcpKindOf(const TcpEndpointRow*) {
    return RowKind::Tcp;
}
constexpr RowKind TcpKindOf(const Tcp6EndpointRow*) {
    return RowKind::Tcp6;
}
constexpr RowKind UdpKindOf(const UdpEndpointRow*) {
    return RowKind::Udp;
}
constexpr RowKind UdpKindOf(const Udp6EndpointRow*) {
    return RowKind::Udp6;
}

}  // namespace

template <typename Row>
void ConnectionMonitor::State::TcpPass(const EndpointSnapshot<Row>& snapshot, bool rebuild) {
    constexpr RowKind kind = TcpKindOf(static_cast<const Row*>(nullptr));
    const bool allEndpoints = owner.switches.allEndpoints;
    // The IPv4 pass comes first and drops what the switch leaves out of both families.
    if (kind == RowKind::Tcp && !allEndpoints && owner.AllEndpointsChanged) {
        DropUnestablished();
    }
    // Each table gets a new pass number: the index marks keys with it, and RemoveUnseen deletes
    // the rows of this kind whose mark is older.
    ++pass;
    index.Reserve(kind, snapshot.rows.size());
    for (const Row& row : snapshot.rows) {
        // Looked up also when the row is left out below: its key still keeps its list rows.
        ConnectionItemData* found =
            rebuild ? nullptr : index.FindTcp(KeyOf(row), row.socketId, pass, OrderGeneration());
        // An existing row whose connection is no longer established is left with its old state and
        // texts, since it is neither updated nor removed.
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
        RemoveUnseen(kind);
    }
}

template <typename Row>
void ConnectionMonitor::State::UdpPass(const EndpointSnapshot<Row>& snapshot, bool rebuild) {
    constexpr RowKind kind = UdpKindOf(static_cast<const Row*>(nullptr));
    // UDP rows carry no state, so a found row needs work only when names were switched.
    ++pass;
    index.Reserve(kind, snapshot.rows.size());
    for (const Row& row : snapshot.rows) {
        ConnectionItemData* found =
            rebuild ? nullptr : index.FindUdp(KeyOf(row), pass, OrderGeneration());
        if (found != nullptr) {
            UpdateUdpRow(*found);
        } else {
            AddUdpRow(row, snapshot.OwnerPidsKnown, rebuild);
        }
    }
    if (!rebuild) {
        RemoveUnseen(kind);
    }
}

// Right after "all endpoints" was switched off, only established connections stay; UDP rows
// go too. The rows' states decide, not the texts they show.
void ConnectionMonitor::State::DropUnestablished() {
    list.BeginUpdate();
    const ScopeExit endUpdate([this] { list.EndUpdate(); });
    for (std::size_t row = list.Count(); row-- > 0;) {
        const ConnectionItemData* record = ConnectionDataOf(list.Row(row));
        if (record == nullptr || !record->IsTcp() || record->dwState != kTcpStateEstablished) {
            list.Delete(row);
            ++figures.removed;
        }
    }
}

// A kept row changes its texts only when names were switched and its status only when the
// state changed; caption, image and process stay for the row's life.
template <typename Row>
void ConnectionMonitor::State::UpdateTcpRow(ConnectionItemData& record, const Row& row) {
    const bool trafficWasKnown = record.traffic.known;
    // Update also runs when only the record had figures, so a row whose figures stop arriving
    // passes through it with trafficKnown false.
    if (row.trafficKnown || trafficWasKnown) {
        record.traffic.Update(row.trafficKnown, row.bytesSent, row.bytesReceived, now);
    }
    // Most rows change nothing else; this stays small enough to be part of the pass's loop.
    if (owner.NamesChanged || record.dwState != row.dwState ||
        record.traffic.known != trafficWasKnown) {
        // A change in whether traffic is known also goes through ChangeTcpRow, which sets the
        // process tag again.
        ChangeTcpRow(record, row.dwState);
    }
}

void ConnectionMonitor::State::ChangeTcpRow(ConnectionItemData& record, std::uint32_t state) {
    // The row's position is found through the row_ pointer set in AttachRecord, since deletions of
    // earlier rows shift it.
    const std::size_t at = list.IndexOf(*record.row_);
    if (owner.NamesChanged) {
        RenderTcpAddresses(at, record);
    }
    // Only a real change of state marks the row and counts in stateChanges.
    if (record.dwState != state) {
        Mark(record, ChangeKind::StateChanged);
        ++figures.stateChanges;
        record.dwState = state;
        SetText(at, SubItemOf(kStatusColumn), std::string(TcpStateName(state)));
    }
    // The tag is rebuilt on every change, whatever caused it.
    list.SetTag(at, ProcessTagOf(record));
}

void ConnectionMonitor::State::UpdateUdpRow(ConnectionItemData& record) {
    if (owner.NamesChanged) {
        RenderLocalAddress(list.IndexOf(*record.row_), record);
    }
}

std::string ConnectionMonitor::State::Ipv6Text(const Ipv6Address& address) {
    // The zone goes into the text only when the address has a scope id and NeedsZone says it takes
    // one; otherwise the bare address is formatted.
    if (address.scopeId == 0 || !NeedsZone(address.bytes)) {
        return FormatIPv6(address.bytes);
    }
    return FormatIPv6(address.bytes, address.scopeId, seams.endpoints.ZoneName(address.scopeId));
}

std::unique_ptr<ConnectionItemData> ConnectionMonitor::State::MakeRecord(
    const TcpEndpointRow& row) {
    return std::make_unique<ConnectionItemData>(row);
}

std::unique_ptr<ConnectionItemData> ConnectionMonitor::State::MakeRecord(
    const UdpEndpointRow& row) {
    return std::make_unique<ConnectionItemData>(row);
}

std::unique_ptr<ConnectionItemData> ConnectionMonitor::State::MakeRecord(
    const Tcp6EndpointRow& row) {
    auto addresses = std::make_shared<Ipv6Endpoints>();
    addresses->local = {row.ucLocalAddr, row.dwLocalScopeId};
    addresses->remote = {row.ucRemoteAddr, row.dwRemoteScopeId};
    // The texts, zone names included, are fixed when the record is made, as Ipv6Endpoints keeps
    // them.
    addresses->localText = Ipv6Text(addresses->local);
    addresses->remoteText = Ipv6Text(addresses->remote);
    return std::make_unique<ConnectionItemData>(row, std::move(addresses));
}

std::unique_ptr<ConnectionItemData> ConnectionMonitor::State::MakeRecord(
    const Udp6EndpointRow& row) {
    auto addresses = std::make_shared<Ipv6Endpoints>();
    addresses->local = {row.ucLocalAddr, row.dwLocalScopeId};
    addresses->localText = Ipv6Text(addresses->local);
    // A UDP endpoint has no remote, so the remote stays the default address and its text is
    // formatted without a zone.
    addresses->remoteText = FormatIPv6(addresses->remote.bytes);
    return std::make_unique<ConnectionItemData>(row, std::move(addresses));
}

template <typename Row>
void ConnectionMonitor::State::AddTcpRow(const Row& row, bool ownerPidsKnown, bool rebuild) {
    // The record comes first: rendering the remote address may start a lookup whose handle it
    // keeps.
    auto owned = MakeRecord(row);
    ConnectionItemData& record = *owned;
    // The rows of a rebuild get no mark, so their LastChange stays None.
    if (!rebuild) {
        Mark(record, ChangeKind::New);
    }
    if (row.trafficKnown) {
        record.traffic.Update(row.trafficKnown, row.bytesSent, row.bytesReceived, now);
    }
    // From here on the list owns the record; the reference stays valid because the record lives on
    // the heap.
    const std::size_t at = AttachRecord(std::move(owned));
    // A remote of 0 or the loopback constant, or for IPv6 an unspecified or loopback remote, gets
    // the local image.
    bool local = false;
    if (const Ipv6Endpoints* addresses = record.Ipv6()) {
        local = IsUnspecified(addresses->remote.bytes) || IsIpv6Loopback(addresses->remote.bytes);
    } else {
        local = record.dwRemoteAddr == 0 || record.dwRemoteAddr == kLoopbackAddress;
    }
    list.SetImageIndex(at, local ? kLocalTcpImage : kRemoteTcpImage);
    list.SetCaption(at, NewCaption(record.IsIpv6() ? kTcp6 : kTcp, rebuild));
    RenderTcpAddresses(at, record);
    SetText(at, SubItemOf(kStatusColumn), std::string(TcpStateName(row.dwState)));
    // Within one refresh, the rows of one pid share the same string object, which grouping
    // compares first.
    record.processText = ProcessText(ownerPidsKnown, row.dwOwningPid);
    SetText(at, SubItemOf(kProcessColumn), *record.processText);
    list.SetTag(at, ProcessTagOf(record));
}

template <typename Row>
void ConnectionMonitor::State::AddUdpRow(const Row& row, bool ownerPidsKnown, bool rebuild) {
    auto owned = MakeRecord(row);
    ConnectionItemData& record = *owned;
    if (!rebuild) {
        Mark(record, ChangeKind::New);
    }
    const std::size_t at = AttachRecord(std::move(owned));
    // The image is set only when it differs from the one Append gave the row.
    if (list.Row(at).imageIndex != kUdpImage) {
        list.SetImageIndex(at, kUdpImage);
    }
    list.SetCaption(at, NewCaption(record.IsIpv6() ? kUdp6 : kUdp, rebuild));
    RenderLocalAddress(at, record);
    // UDP has no remote, so these cells get fixed placeholders.
    SetText(at, SubItemOf(kRemoteAddressColumn), "*:*");
    SetText(at, SubItemOf(kRemotePortColumn), {});
    SetText(at, SubItemOf(kStatusColumn), {});
    record.processText = ProcessText(ownerPidsKnown, row.dwOwningPid);
    SetText(at, SubItemOf(kProcessColumn), *record.processText);
    list.SetTag(at, ProcessTagOf(record));
}

void ConnectionMonitor::State::RenderLocalAddress(std::size_t at, ConnectionItemData& record) {
    // Services are named by the protocol alone: a port means the same in both families.
    const std::string_view protocol = record.IsTcp() ? kTcp : kUdp;
    if (record.IsIpv6()) {
        SetText(at, SubItemOf(kLocalAddressColumn), Ipv6AddressText(record, false));
    } else {
        SetText(at, SubItemOf(kLocalAddressColumn), AddressText(record.dwLocalAddr, true, nullptr));
    }
    SetText(at, SubItemOf(kLocalPortColumn),
            owner.FormatEndpointPort(record.dwLocalPort, protocol));
}

void ConnectionMonitor::State::RenderTcpAddresses(std::size_t at, ConnectionItemData& record) {
    RenderLocalAddress(at, record);
    const Ipv6Endpoints* addresses = record.Ipv6();
    // An unset remote shows port 0 as plain text instead of going through FormatEndpointPort.
    const bool remoteUnset =
        addresses != nullptr ? IsUnspecified(addresses->remote.bytes) : record.dwRemoteAddr == 0;
    if (remoteUnset) {
        SetText(
            at, SubItemOf(kRemoteAddressColumn),
            addresses != nullptr ? Ipv6AddressText(record, true) : AddressText(0, false, nullptr));
        SetText(at, SubItemOf(kRemotePortColumn), "0");
    } else {
        SetText(at, SubItemOf(kRemoteAddressColumn),
                addresses != nullptr ? Ipv6AddressText(record, true)
                                     : AddressText(record.dwRemoteAddr, false, &record));
        SetText(at, SubItemOf(kRemotePortColumn),
                owner.FormatEndpointPort(record.dwRemotePort, kTcp));
    }
}

// Rows of the kind whose key the pass did not see, from the last to the first.
void ConnectionMonitor::State::RemoveUnseen(RowKind kind) {
    // AllSeen answers from the index's counts, so a pass that saw every row of the kind skips the
    // list scan.
    if (index.AllSeen(kind, pass)) {
        return;
    }
    // The scan runs backwards so that deletions do not shift rows still to be visited; each
    // deletion also goes through the deletion hook.
    for (std::size_t row = list.Count(); row-- > 0;) {
        const ConnectionItemData* record = ConnectionDataOf(list.Row(row));
        // seenPass_ holds the last pass whose snapshot held the key; with pass 12, for example, a
        // row marked 11 is deleted.
        if (record != nullptr && KindOf(*record) == kind && record->seenPass_ != pass) {
            list.Delete(row);
            ++figures.removed;
        }
    }
}

std::size_t ConnectionMonitor::State::AttachRecord(std::unique_ptr<ConnectionItemData> owned) {
    const std::size_t at = list.Append();
    ConnectionItemData& record = *owned;
    // row_ is set before Insert, because later updates find the row through it.
    record.row_ = &list.Row(at);
    try {
        index.Insert(record, pass, OrderGeneration());
    } catch (...) {
        // No row may stay that the index does not know.
        list.Delete(at);
        throw;
    }
    // The list takes ownership only after the index has accepted the record; if Insert threw,
    // owned still holds the record and frees it.
    list.SetRecord(at, std::move(owned));
    ++figures.added;
    return at;
}

// "TCP" or "UDP" in a first fill; later rows carry the next running number.
std::string ConnectionMonitor::State::NewCaption(std::string_view protocol, bool rebuild) {
    if (rebuild) {
        return std::string(protocol);
    }
    // 32 bytes fit the longest caption: a five-letter protocol, a space, and a number of up to
    // eleven characters; for example, UDP with counter 42 gives "UDP     42".
    char text[32];
    std::snprintf(text, sizeof text, "%.*s %6d", static_cast<int>(protocol.size()), protocol.data(),
                  owner.NewRowCounter);
    // Counts on across the whole run; wraps like the 32-bit counter it is.
    owner.NewRowCounter =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(owner.NewRowCounter) + 1u);
    return text;
}

std::shared_ptr<const std::string> ConnectionMonitor::State::ProcessText(bool ownerPidsKnown,
                                                                         std::uint32_t pid) {
    // Without owner pids, every row shares one no-process string, made on first use and kept
    // across refreshes.
    if (!ownerPidsKnown) {
        if (!unknownProcess) {
            unknownProcess = std::make_shared<const std::string>(kNoProcessText);
        }
        return unknownProcess;
    }
    // Each pid is named once per refresh, because processTexts is cleared when the refresh ends.
    if (const auto known = processTexts.find(pid); known != processTexts.end()) {
        return known->second;
    }
    char number[16];
    // %5u pads the pid to five places, and the trailing space separates it from the name; pid 4,
    // for example, gives four spaces, then 4 and a space.
    std::snprintf(number, sizeof number, "%5u ", pid);
    auto text = std::make_shared<const std::string>(number + owner.ProcessNameOf(pid));
    processTexts.emplace(pid, text);
    return text;
}

void ConnectionMonitor::State::SetText(std::size_t at, int subItem, std::string text) {
    // Text counts the caption as column 0, so subItem + 1 reads the cell that SetSubItem writes;
    // an equal text causes no write.
    if (list.Text(at, subItem + 1) != text) {
        list.SetSubItem(at, subItem, std::move(text));
    }
}

}  // namespace konnexa

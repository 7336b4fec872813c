#include "monitor/connection_columns.h"
#include "monitor/connection_monitor.h"
#include "monitor/connection_monitor_state.h"
#include "support/utf8_text.h"
#include "texts/tables.h"

namespace konnexa {

std::string ConnectionMonitor::FormatEndpointAddress(std::uint32_t address, bool isLocal,
                                                     ConnectionItemData* record) {
    return state_->AddressText(address, isLocal, record);
}

template <typename StartLookup>
std::string ConnectionMonitor::State::LookedUpName(ConnectionItemData& record, std::string numeric,
                                                   StartLookup start) {
    if (record.lookupHandle_ == 0) {
        // Refused requests are tried again at the next rendering; a started one never is.
        const std::uint32_t handle = start();
        if (handle != 0) {
            record.lookupHandle_ = handle;
            record.lookupPending_ = true;
            ++pendingLookups;
            if (record.row_ != nullptr) {
                index.InsertHandle(record, OrderGeneration());
            }
        }
        return numeric;
    }
    if (record.hostName_) {
        return *record.hostName_;
    }
    return numeric;
}

std::string ConnectionMonitor::State::AddressText(std::uint32_t address, bool isLocal,
                                                  ConnectionItemData* record) {
    if (!owner.switches.byName) {
        return FormatIPv4(address);
    }
    if (isLocal || address == 0) {
        return owner.LocalHostName;
    }
    if (address == kLoopbackAddress) {
        return "localhost";
    }
    if (record == nullptr || !record->IsTcp()) {
        return FormatIPv4(address);
    }
    return LookedUpName(*record, FormatIPv4(address),
                        [this, address] { return seams.resolver.Start(address); });
}

// Names follow the rules of the IPv4 rows: the machine's name for a local or unspecified
// address, "localhost" for ::1, else what a lookup of the remote address answers.
std::string ConnectionMonitor::State::Ipv6AddressText(ConnectionItemData& record, bool remote) {
    const Ipv6Endpoints& addresses = *record.Ipv6();
    const Ipv6Address& address = remote ? addresses.remote : addresses.local;
    const std::string& numeric = remote ? addresses.remoteText : addresses.localText;
    if (!owner.switches.byName) {
        return numeric;
    }
    if (!remote || IsUnspecified(address.bytes)) {
        return owner.LocalHostName;
    }
    if (IsIpv6Loopback(address.bytes)) {
        return "localhost";
    }
    if (!record.IsTcp()) {
        return numeric;
    }
    return LookedUpName(record, numeric,
                        [this, &address] { return seams.resolver.StartIpv6(address); });
}

std::string ConnectionMonitor::FormatEndpointPort(std::uint32_t portField,
                                                  std::string_view protocol) {
    const std::uint16_t port = PortNumber(portField);
    if (switches.byName) {
        if (auto name = state_->seams.services.ServiceName(port, protocol)) {
            return std::move(*name);
        }
    }
    return std::to_string(port);
}

std::string ConnectionMonitor::ProcessNameOf(std::uint32_t pid) {
    const auto image = state_->seams.processes.ProcessImageOf(pid);
    if (!image) {
        return std::string(texts::kUnknown);
    }
    // File names may hold any byte but "/" and NUL; shown, they must not break a line.
    return DisplaySafeText(image->fullPath.empty() ? image->fileName : image->fullPath);
}

void ConnectionMonitor::HostNameReply(const LookupAnswer& answer) {
    State& state = *state_;
    RowGroup* rows = state.index.HandleGroup(answer.handle);
    if (rows == nullptr) {
        // The row has been deleted meanwhile, or the answer was never ours.
        return;
    }
    // The answer belongs to the row that is waiting for it and is kept there even while names
    // are off, so that switching them on shows it without a new request.
    rows->ForEach([&answer, &state](ConnectionItemData* record) {
        if (record->lookupPending_) {
            record->lookupPending_ = false;
            --state.pendingLookups;
            if (answer.error == 0) {
                record->hostName_ = DisplaySafeText(answer.name);
            }
        }
    });
    if (answer.error != 0 || !switches.byName) {
        return;
    }
    // The last row in list order that carries the handle shows the name.
    const ConnectionItemData* shown = rows->Last(state.OrderGeneration());
    if (shown->hostName_) {
        state.SetText(state.list.IndexOf(*shown->row_), SubItemOf(kRemoteAddressColumn),
                      *shown->hostName_);
    }
}

std::size_t ConnectionMonitor::DrainLookupAnswers() {
    const std::vector<LookupAnswer> answers = state_->seams.resolver.TakeAnswers();
    for (const LookupAnswer& answer : answers) {
        HostNameReply(answer);
    }
    return answers.size();
}

std::size_t ConnectionMonitor::PendingLookups() const {
    return state_->pendingLookups;
}

void ConnectionMonitor::ListViewDeletion(ReportRow& row) {
    state_->ForgetRow(row);
}

void ConnectionMonitor::State::ForgetRow(ReportRow& row) {
    ConnectionItemData* record = ConnectionDataOf(row);
    if (record == nullptr) {
        return;
    }
    // A started lookup is withdrawn, also one that has answered, so no answer finds the row.
    if (record->IsTcp() && record->lookupHandle_ != 0) {
        seams.resolver.Cancel(record->lookupHandle_);
    }
    if (record->lookupPending_) {
        --pendingLookups;
    }
    index.Erase(*record, OrderGeneration());
    row.record.reset();
}

}  // namespace konnexa

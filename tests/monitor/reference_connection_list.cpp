/*
 * Builds a connection list from the IPv4 TCP and UDP endpoint tables read through the monitor
 * seams, one report row per endpoint. UpdateConnectionList runs a TCP pass and, when UDP is shown,
 * a UDP pass. Each pass matches table rows to list rows by endpoint key, updates or appends them,
 * then deletes rows whose key has gone, unless the update is a rebuild. Each row owns a
 * ReferenceRecord holding its key, state and lookup handle. buffers_ maps pending lookup handles
 * to records so HostNameReply can store names, and the deletion hook cancels lookups and frees
 * records.
 */
#include "reference_connection_list.h"

#include <cstdio>

#include "monitor/connection_columns.h"
#include "support/utf8_text.h"

namespace konnexa::testing {
namespace {

// Every row this class appends gets a record, UDP rows included, so the cast returns what the pass
// stored.
ReferenceRecord* RecordOf(const ReportList& list, std::size_t index) {
    return static_cast<ReferenceRecord*>(list.Record(index));
}

// Images 0 and 4 mark TCP rows and -1 marks UDP rows. A new TCP row moves from 0 to 4 when its
// remote address is neither 0 nor 0x0100007F.
bool IsTcpRow(const ReportList& list, std::size_t index) {
    const int image = list.Row(index).imageIndex;
    return image == 0 || image == 4;
}

}  // namespace

ReferenceConnectionList::ReferenceConnectionList(MonitorSeams seams)
    : list(ConnectionListColumns()), seams_(seams) {
    // Every row the list deletes passes through ListViewDeletion, which cancels the row's lookup
    // before its record is freed.
    list.SetDeletionHook([this](ReportRow& row) { ListViewDeletion(row); });
}

void ReferenceConnectionList::UpdateConnectionList(bool rebuild) {
    // Its destructor widens column 6 by one when the update ends: after both passes, and also when
    // a table read fails.
    struct WidthStep {
        ReportList& list;
        ~WidthStep() { list.SetColumnWidth(6, list.ColumnWidth(6) + 1); }
    } widthStep{list};
    // A failed read skips that pass, so the rows from the last good read remain.
    if (auto tcp = seams_.endpoints.ReadTcpEndpoints()) {
        TcpPass(*tcp, rebuild);
    }
    if (switches.showUdp) {
        if (auto udp = seams_.endpoints.ReadUdpEndpoints()) {
            UdpPass(*udp, rebuild);
        }
    }
}

void ReferenceConnectionList::TcpPass(const TcpEndpointSnapshot& snapshot, bool rebuild) {
    // When only some states are shown and that switch has changed, every row whose state text is
    // not HERGESTELLT is dropped. UDP rows are dropped too, since their state text is empty.
    // Deleting from the end keeps the indices still to be visited valid.
    if (!switches.allEndpoints && AllEndpointsChanged) {
        list.BeginUpdate();
        for (std::size_t i = list.Count(); i-- > 0;) {
            if (list.Text(i, 5) != "HERGESTELLT") {
                list.Delete(i);
            }
        }
        list.EndUpdate();
    }
    for (const TcpEndpointRow& row : snapshot.rows) {
        if (!switches.allEndpoints && row.dwState != 5) {
            continue;
        }
        std::optional<std::size_t> found;
        // A rebuild skips matching and appends every table row. Otherwise the first TCP row with
        // the same local and remote address and port is the match, found by a linear scan for each
        // table row.
        if (!rebuild) {
            for (std::size_t i = 0; i < list.Count() && !found; ++i) {
                const ReferenceRecord* record = RecordOf(list, i);
                if (IsTcpRow(list, i) && record->dwLocalAddr == row.dwLocalAddr &&
                    record->dwLocalPort == row.dwLocalPort &&
                    record->dwRemoteAddr == row.dwRemoteAddr &&
                    record->dwRemotePort == row.dwRemotePort) {
                    found = i;
                }
            }
        }
        if (found) {
            ReferenceRecord* record = RecordOf(list, *found);
            // Address and port texts are redone only when the names setting changed, and the state
            // text only when the state did.
            if (NamesChanged) {
                RenderTcp(*found, *record);
            }
            if (record->dwState != row.dwState) {
                record->dwState = row.dwState;
                list.SetSubItem(*found, 4, std::string(TcpStateName(row.dwState)));
            }
            continue;
        }
        const std::size_t index = list.Append();
        // record still points at the record after the move, since the list now owns it. RenderTcp
        // may store that pointer in buffers_ for a lookup.
        auto owned = std::make_unique<ReferenceRecord>();
        ReferenceRecord* record = owned.get();
        list.SetRecord(index, std::move(owned));
        list.SetImageIndex(index, 0);
        list.SetCaption(index, Caption("TCP", rebuild));
        // Nothing reads the key while the texts are made, so it may be set first.
        record->dwLocalAddr = row.dwLocalAddr;
        record->dwLocalPort = row.dwLocalPort;
        record->dwRemoteAddr = row.dwRemoteAddr;
        record->dwRemotePort = row.dwRemotePort;
        RenderTcp(index, *record);
        if (row.dwRemoteAddr != 0 && row.dwRemoteAddr != 0x0100007F) {
            list.SetImageIndex(index, 4);
        }
        list.SetSubItem(index, 4, std::string(TcpStateName(row.dwState)));
        list.SetSubItem(index, 5, ProcessText(snapshot.OwnerPidsKnown, row.dwOwningPid));
        record->dwState = row.dwState;
    }
    // On a rebuild nothing was matched, so the sweep for stale rows is skipped.
    if (rebuild) {
        return;
    }
    // Walks backwards over TCP rows only and deletes those whose key is missing from this
    // snapshot; UDP rows are left to UdpPass.
    for (std::size_t i = list.Count(); i-- > 0;) {
        if (!IsTcpRow(list, i)) {
            continue;
        }
        const ReferenceRecord* record = RecordOf(list, i);
        bool present = false;
        for (const TcpEndpointRow& row : snapshot.rows) {
            if (record->dwLocalAddr == row.dwLocalAddr && record->dwLocalPort == row.dwLocalPort &&
                record->dwRemoteAddr == row.dwRemoteAddr &&
                record->dwRemotePort == row.dwRemotePort) {
                present = true;
                break;
            }
        }
        if (!present) {
            list.Delete(i);
        }
    }
}

void ReferenceConnectionList::UdpPass(const UdpEndpointSnapshot& snapshot, bool rebuild) {
    for (const UdpEndpointRow& row : snapshot.rows) {
        std::optional<std::size_t> found;
        if (!rebuild) {
            // UDP rows are keyed by local address and port alone, among the rows with image -1.
            for (std::size_t i = 0; i < list.Count() && !found; ++i) {
                const ReferenceRecord* record = RecordOf(list, i);
                if (list.Row(i).imageIndex == -1 && record->dwLocalAddr == row.dwLocalAddr &&
                    record->dwLocalPort == row.dwLocalPort) {
                    found = i;
                }
            }
        }
        if (found) {
            // Only the local texts of a UDP row can change with the names setting, so only columns
            // 0 and 1 are redone.
            if (NamesChanged) {
                list.SetSubItem(*found, 0, FormatEndpointAddress(row.dwLocalAddr, true, nullptr));
                list.SetSubItem(*found, 1, FormatEndpointPort(row.dwLocalPort, "UDP"));
            }
            continue;
        }
        const std::size_t index = list.Append();
        list.SetImageIndex(index, -1);
        list.SetCaption(index, Caption("UDP", rebuild));
        // isLocal is true, so FormatEndpointAddress returns before it would use the record. That
        // is why nullptr can be passed while the record does not yet exist.
        list.SetSubItem(index, 0, FormatEndpointAddress(row.dwLocalAddr, true, nullptr));
        list.SetSubItem(index, 1, FormatEndpointPort(row.dwLocalPort, "UDP"));
        // A UDP row has no remote end. The remote address shows *:*, and the remote port and state
        // stay empty, which is why the state filter in TcpPass drops UDP rows.
        list.SetSubItem(index, 2, "*:*");
        list.SetSubItem(index, 3, "");
        list.SetSubItem(index, 4, "");
        list.SetSubItem(index, 5, ProcessText(snapshot.OwnerPidsKnown, row.dwOwningPid));
        auto record = std::make_unique<ReferenceRecord>();
        record->tcp = false;
        record->dwLocalAddr = row.dwLocalAddr;
        record->dwLocalPort = row.dwLocalPort;
        list.SetRecord(index, std::move(record));
    }
    if (rebuild) {
        return;
    }
    for (std::size_t i = list.Count(); i-- > 0;) {
        if (list.Row(i).imageIndex != -1) {
            continue;
        }
        const ReferenceRecord* record = RecordOf(list, i);
        bool present = false;
        for (const UdpEndpointRow& row : snapshot.rows) {
            if (record->dwLocalAddr == row.dwLocalAddr && record->dwLocalPort == row.dwLocalPort) {
                present = true;
                break;
            }
        }
        if (!present) {
            list.Delete(i);
        }
    }
}

void ReferenceConnectionList::RenderTcp(std::size_t index, ReferenceRecord& record) {
    list.SetSubItem(index, 0, FormatEndpointAddress(record.dwLocalAddr, true, nullptr));
    list.SetSubItem(index, 1, FormatEndpointPort(record.dwLocalPort, "TCP"));
    // A remote address of 0 is passed no record, so no lookup starts for it, and its port shows as
    // 0.
    if (record.dwRemoteAddr == 0) {
        list.SetSubItem(index, 2, FormatEndpointAddress(0, false, nullptr));
        list.SetSubItem(index, 3, "0");
    } else {
        list.SetSubItem(index, 2, FormatEndpointAddress(record.dwRemoteAddr, false, &record));
        list.SetSubItem(index, 3, FormatEndpointPort(record.dwRemotePort, "TCP"));
    }
}

std::string ReferenceConnectionList::Caption(const char* protocol, bool rebuild) {
    // A rebuild gives the bare protocol. Otherwise the counter follows in six places, so counter
    // 12 gives "TCP     12", and only these numbered captions advance the counter.
    if (rebuild) {
        return protocol;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%s %6d", protocol, NewRowCounter);
    ++NewRowCounter;
    return text;
}

std::string ReferenceConnectionList::ProcessText(bool known, std::uint32_t pid) {
    // Unknown owners give "-". Otherwise the pid fills five places plus a blank, followed by the
    // full path, or the file name when the path is empty, or unbekannt when no image is found. For
    // example, pid 100 with /usr/sbin/sshd gives "  100 /usr/sbin/sshd".
    if (!known) {
        return "-";
    }
    std::string name = "unbekannt";
    if (auto image = seams_.processes.ProcessImageOf(pid)) {
        name = DisplaySafeText(image->fullPath.empty() ? image->fileName : image->fullPath);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%5u ", pid);
    return text + name;
}

std::string ReferenceConnectionList::FormatEndpointAddress(std::uint32_t address, bool isLocal,
                                                           ReferenceRecord* record) {
    std::string text = FormatIPv4(address);
    // With names off every address is numeric. With names on, local and zero addresses show
    // LocalHostName and 0x0100007F shows localhost.
    if (!switches.byName) {
        return text;
    }
    if (isLocal || address == 0) {
        return LocalHostName;
    }
    if (address == 0x0100007F) {
        return "localhost";
    }
    // With no lookup yet, one is started and the number shows meanwhile. Handle 0 means none
    // started, so the next render tries again. A started handle stays in buffers_ until its reply
    // arrives. record must be non-null on this path.
    if (record->LookupHandle == 0) {
        record->LookupHandle = seams_.resolver.Start(address);
        if (record->LookupHandle != 0) {
            buffers_[record->LookupHandle] = record;
        }
        return text;
    }
    // After a failed reply the name stays unset and the number keeps showing.
    return record->name ? *record->name : text;
}

std::string ReferenceConnectionList::FormatEndpointPort(std::uint32_t portField,
                                                        const char* protocol) {
    std::string text = std::to_string(PortNumber(portField));
    if (switches.byName) {
        // The port number shows unless names are on and the service seam knows the port for this
        // protocol.
        if (auto name = seams_.services.ServiceName(PortNumber(portField), protocol)) {
            text = *name;
        }
    }
    return text;
}

void ReferenceConnectionList::HostNameReply(const LookupAnswer& answer) {
    // The buffer entry is dropped whether or not the lookup worked; on an error the record's name
    // is left unset.
    if (auto buffer = buffers_.find(answer.handle); buffer != buffers_.end()) {
        if (answer.error == 0) {
            buffer->second->name = DisplaySafeText(answer.name);
        }
        buffers_.erase(buffer);
    }
    if (answer.error != 0 || !switches.byName) {
        return;
    }
    // Only the first TCP row found from the end with this handle gets its remote address text,
    // column 2, replaced.
    for (std::size_t i = list.Count(); i-- > 0;) {
        const ReferenceRecord* record = RecordOf(list, i);
        if (IsTcpRow(list, i) && record->LookupHandle == answer.handle) {
            if (record->name) {
                list.SetSubItem(i, 2, *record->name);
            }
            return;
        }
    }
}

void ReferenceConnectionList::DeleteUdpRows() {
    // Deletes from the end so lower indices stay valid; each record goes through the deletion
    // hook.
    for (std::size_t i = list.Count(); i-- > 0;) {
        if (list.Row(i).imageIndex == -1) {
            list.Delete(i);
        }
    }
}

void ReferenceConnectionList::ListViewDeletion(ReportRow& row) {
    auto* record = static_cast<ReferenceRecord*>(row.record.get());
    if (record == nullptr) {
        return;
    }
    // A TCP row with a handle cancels its lookup and leaves buffers_, so a late reply cannot reach
    // the freed record.
    if ((row.imageIndex == 0 || row.imageIndex == 4) && record->LookupHandle != 0) {
        seams_.resolver.Cancel(record->LookupHandle);
        buffers_.erase(record->LookupHandle);
    }
    row.record.reset();
}

}  // namespace konnexa::testing

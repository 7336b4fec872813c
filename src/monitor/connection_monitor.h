#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/connection_item_data.h"
#include "monitor/report_list.h"
#include "platform/endpoint_table_source.h"
#include "platform/process_source.h"
#include "platform/reverse_resolver.h"
#include "platform/service_names.h"

namespace konnexa {

// The seams the connection list reads from; they outlive the monitor.
struct MonitorSeams {
    EndpointTableSource& endpoints;
    ReverseResolver& resolver;
    ServiceNameSource& services;
    ProcessSource& processes;
};

// The view switches of the connection page (checked states of the commands actAllEndpoints,
// actShowUDP and actByName, and of the IPv6 switch).
struct ConnectionSwitches {
    bool allEndpoints = true;
    bool showUdp = false;
    bool byName = true;
    // Rows of the IPv6 family: with it off their tables are not read and the next refresh
    // removes the rows there are.
    bool showIpv6 = true;
};

// What the last call of UpdateConnectionList did.
struct RefreshFigures {
    std::size_t rows = 0;
    std::size_t added = 0;
    std::size_t removed = 0;
    // TCP rows whose state changed.
    std::size_t stateChanges = 0;
    // The call filled an empty list: its rows are no news.
    bool firstFill = false;
    // Every table the call needed was read, so the switches' changes reached every row.
    bool complete = false;
};

// Milliseconds of a steady clock; the monitor times its change marks and traffic rates by it.
using MonitorClock = std::function<std::int64_t()>;

// The steady clock of the machine, in milliseconds.
std::int64_t SteadyMilliseconds();

// The connection list, kept in step with the kernel's socket tables: rows stay, change their
// state, appear with a running number and go as the endpoints do.
class ConnectionMonitor {
public:
    explicit ConnectionMonitor(MonitorSeams seams);
    ~ConnectionMonitor();

    ConnectionMonitor(const ConnectionMonitor&) = delete;
    ConnectionMonitor& operator=(const ConnectionMonitor&) = delete;

    // The list shown on the connection page, seven columns (monitor/connection_columns.h).
    // Its rows carry ConnectionItemData records. Others may sort it (ApplyOrder), delete rows
    // and set a record's dwState; rows are added, and records attached, by the monitor only.
    ReportList& List();
    const ReportList& List() const;

    ConnectionSwitches switches;
    // Set when the name switch was toggled; the dispatcher clears it after a refresh that was
    // complete (LastRefresh), so that rows a failed table read left out get their texts anew.
    bool NamesChanged = false;
    // Set when the all-endpoints switch was toggled; cleared as NamesChanged is.
    bool AllEndpointsChanged = false;
    // The machine's host name, shown for local addresses when names are on.
    std::string LocalHostName;
    // Running number of rows added after a first fill; counts on for the whole run.
    std::int32_t NewRowCounter = 0;

    // Where the monitor takes the time of its change marks and traffic rates.
    MonitorClock clock = SteadyMilliseconds;

    // Told of the TCP tables of each refresh, as read (null for a table it did not read), for
    // a count of what all connections moved: the list's rows follow its switches, this does
    // not.
    using TcpTablesObserver =
        std::function<void(const TcpEndpointSnapshot*, const Tcp6EndpointSnapshot*)>;
    TcpTablesObserver TcpTablesRead;

    // One reconciliation pass; rebuild is true when the list is empty before the call.
    void UpdateConnectionList(bool rebuild);
    RefreshFigures LastRefresh() const;
    // When the latest change mark was made; nothing while no row has been marked.
    std::optional<std::int64_t> LatestChangeAt() const;
    // Whether some row's change mark is still to be seen at now.
    bool ChangeMarksLive(std::int64_t now, ChangeMarkTiming timing = {}) const;

    // Hands every answer the resolver has waiting to HostNameReply; returns how many there were.
    std::size_t DrainLookupAnswers();
    // How many started lookups of present rows have not been answered yet.
    std::size_t PendingLookups() const;
    // Shows a successful answer in the row that started the lookup, if it still exists.
    void HostNameReply(const LookupAnswer& answer);

    // Deletes every UDP row, from the last to the first (the UDP switch was turned off).
    void DeleteUdpRows();
    // Deletes every IPv6 row at once (the IPv6 switch was turned off); the next refresh does
    // it too.
    void DeleteIpv6Rows();

    // The text of an address: the dotted quad with names off; with names on the machine's name
    // for a local address or 0, "localhost" for 127.0.0.1, else the host name once a lookup
    // (started here, at most once per row, into record) has answered.
    std::string FormatEndpointAddress(std::uint32_t address, bool isLocal,
                                      ConnectionItemData* record);
    // The port number of a port field, or with names on its service name for the protocol
    // ("TCP" or "UDP") where the services database has one.
    std::string FormatEndpointPort(std::uint32_t portField, std::string_view protocol);
    // The executable's full path, else its file name, else "unbekannt".
    std::string ProcessNameOf(std::uint32_t pid);
    // The list's deletion hook: cancels the row's started lookup and releases its record.
    void ListViewDeletion(ReportRow& row);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace konnexa

#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "monitor/connection_item_data.h"
#include "monitor/report_list.h"

namespace konnexa {

enum class ConnectionEventKind : std::uint8_t {
    Present,  // in the list when the journal first looked
    Opened,   // added by a later refresh
    Changed,  // its TCP state changed
    Closed,   // removed from the list
};

// One change of the connection list, with the row as it stood at that moment: the key and state
// of its record and the texts of its seven columns.
struct ConnectionEvent {
    ConnectionEventKind kind = ConnectionEventKind::Present;
    ConnectionProtocol protocol = ConnectionProtocol::Tcp;
    std::uint32_t state = 0;
    std::uint32_t localAddr = 0;
    std::uint32_t localPort = 0;
    std::uint32_t remoteAddr = 0;
    std::uint32_t remotePort = 0;
    std::array<std::string, 7> texts;
    // The addresses of an IPv6 endpoint; null for IPv4.
    std::shared_ptr<const Ipv6Endpoints> ipv6;
    // Changed: the state before.
    std::uint32_t oldState = 0;
    // Closed: from the refresh that first saw the row to the one that found it gone.
    std::chrono::steady_clock::duration seen{};
};

// Learns what each refresh changed in the connection list from the list's own change signals,
// so that a refresh in which nothing changed costs the journal nothing, and a list without a
// journal pays nothing at all. It becomes the list's observer for its life (the list must
// outlive it); Collect after every refresh hands out what happened since the last call.
class ConnectionJournal final : public ReportListObserver {
public:
    using Clock = std::chrono::steady_clock;

    explicit ConnectionJournal(ReportList& list);
    ~ConnectionJournal() override;

    ConnectionJournal(const ConnectionJournal&) = delete;
    ConnectionJournal& operator=(const ConnectionJournal&) = delete;

    // The changes since the last call, as of a refresh made at now: rows closed, rows whose
    // state changed, then rows opened, each group in the order the list saw it. The first call
    // reports every row as present.
    std::vector<ConnectionEvent> Collect(Clock::time_point now);

    void RowAppended(std::size_t index) override;
    void RowRemoving(std::size_t index) override;
    void CellChanged(std::size_t index, int column) override;

private:
    // What the journal remembers of a reported row: the record goes before the row does, and a
    // state change overwrites the old state.
    struct Known {
        ConnectionProtocol protocol;
        std::uint32_t state;
        std::uint32_t localAddr;
        std::uint32_t localPort;
        std::uint32_t remoteAddr;
        std::uint32_t remotePort;
        std::shared_ptr<const Ipv6Endpoints> ipv6;
        Clock::time_point firstSeen;
        bool changeNoted = false;
    };

    ConnectionEvent EventOf(ConnectionEventKind kind, const ReportRow& row, const Known& known);

    ReportList& list_;
    bool collected_ = false;
    std::unordered_map<const ReportRow*, Known> known_;
    // Rows appended since the last Collect, in list order; not yet in known_.
    std::vector<const ReportRow*> appended_;
    // Known rows whose status text changed since the last Collect.
    std::vector<const ReportRow*> changed_;
    // Known rows removed since the last Collect; their time is set when collected.
    std::vector<std::pair<ConnectionEvent, Clock::time_point>> closed_;
};

}  // namespace konnexa

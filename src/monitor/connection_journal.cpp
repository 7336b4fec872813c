/*
 * Turns the list's per-row signals into connection events. Appends, removals and status-column
 * edits are queued as row pointers, and Collect later turns each queue into events, reading the
 * row's current column texts from the list. For each reported row, known_ keeps the key and the
 * last reported state. That lets a removal be described after the record has gone, and lets a
 * status edit be reported only when the state really differs. A row appended and removed between
 * two Collects produces nothing.
 */
#include "monitor/connection_journal.h"

#include <algorithm>

#include "monitor/connection_columns.h"

namespace konnexa {

ConnectionJournal::ConnectionJournal(ReportList& list) : list_(list) {
    list_.SetObserver(this);
}

ConnectionJournal::~ConnectionJournal() {
    list_.SetObserver(nullptr);
}

ConnectionEvent ConnectionJournal::EventOf(ConnectionEventKind kind, const ReportRow& row,
                                           const Known& known) {
    ConnectionEvent event;
    event.kind = kind;
    event.protocol = known.protocol;
    event.state = known.state;
    event.localAddr = known.localAddr;
    event.localPort = known.localPort;
    event.remoteAddr = known.remoteAddr;
    event.remotePort = known.remotePort;
    event.ipv6 = known.ipv6;
    // The texts are read from the row's current position, so EventOf must run while the row is
    // still in the list; for Closed that means during RowRemoving, before the row goes.
    const auto index = list_.IndexOf(row);
    for (std::size_t column = 0; column < event.texts.size(); ++column) {
        event.texts[column] = std::string(list_.Text(index, static_cast<int>(column)));
    }
    return event;
}

std::vector<ConnectionEvent> ConnectionJournal::Collect(Clock::time_point now) {
    std::vector<ConnectionEvent> events;
    events.reserve(closed_.size() + changed_.size() + appended_.size());

    for (auto& [event, firstSeen] : closed_) {
        // A Closed event was built when its row went; only its duration waits for now, measured
        // from the Collect that first reported the row.
        event.seen = now - firstSeen;
        events.push_back(std::move(event));
    }
    closed_.clear();

    for (const ReportRow* row : changed_) {
        auto found = known_.find(row);
        // changeNoted keeps a row from being queued twice per Collect, and a row removed since
        // then is no longer in known_ and is skipped.
        if (found == known_.end() || !found->second.changeNoted) {
            continue;
        }
        Known& known = found->second;
        known.changeNoted = false;
        const ConnectionItemData* record = ConnectionDataOf(*row);
        // The status text may be rewritten without a new state; the flag is still cleared, but no
        // event follows.
        if (record == nullptr || record->dwState == known.state) {
            continue;
        }
        const std::uint32_t oldState = known.state;
        known.state = record->dwState;
        ConnectionEvent event = EventOf(ConnectionEventKind::Changed, *row, known);
        event.oldState = oldState;
        events.push_back(std::move(event));
    }
    changed_.clear();

    // Until the first Collect, every appended row is reported as Present, and after it as Opened.
    const auto kind = collected_ ? ConnectionEventKind::Opened : ConnectionEventKind::Present;
    for (const ReportRow* row : appended_) {
        const ConnectionItemData* record = ConnectionDataOf(*row);
        if (record == nullptr) {
            continue;
        }
        const Known known{
            record->Protocol(),   record->dwState,      record->dwLocalAddr,  record->dwLocalPort,
            record->dwRemoteAddr, record->dwRemotePort, record->SharedIpv6(), now};
        // From here on, removals and state changes of the row are reported, and firstSeen is this
        // Collect's time.
        known_.insert_or_assign(row, known);
        events.push_back(EventOf(kind, *row, known));
    }
    appended_.clear();
    collected_ = true;
    return events;
}

void ConnectionJournal::RowAppended(std::size_t index) {
    appended_.push_back(&list_.Row(index));
}

void ConnectionJournal::RowRemoving(std::size_t index) {
    const ReportRow* row = &list_.Row(index);
    if (auto found = known_.find(row); found != known_.end()) {
        closed_.emplace_back(EventOf(ConnectionEventKind::Closed, *row, found->second),
                             found->second.firstSeen);
        known_.erase(found);
    } else {
        // Appended and gone again before anyone collected it: nobody heard of it, so its going
        // is no news either.
        std::erase(appended_, row);
    }
}

void ConnectionJournal::CellChanged(std::size_t index, int column) {
    // Only the status column carries the state, so other cell edits cost a single compare.
    if (column != kStatusColumn) {
        return;
    }
    const ReportRow* row = &list_.Row(index);
    if (auto found = known_.find(row); found != known_.end() && !found->second.changeNoted) {
        found->second.changeNoted = true;
        changed_.push_back(row);
    }
}

}  // namespace konnexa

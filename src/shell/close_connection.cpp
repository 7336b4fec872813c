/*
 * Closes the selected TCP connection once the user confirms, and tells the window whether its
 * close command applies to a row. CloseSelectedConnection asks first and only then reads the
 * selection. It checks that the row is a TCP row with a connection record, marks that record for
 * deletion and hands its row to the closer by IP version. Only on success is the row taken out of
 * the list. CloseCommandFor answers from the record's state alone: {true, false} for an
 * established TCP connection, {false, true} for an IPv6 one the closer cannot close, and the
 * default otherwise.
 */
#include "shell/close_connection.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "monitor/connection_columns.h"
#include "monitor/connection_item_data.h"
#include "monitor/report_list.h"
#include "platform/connection_closer.h"
#include "platform/platform_error.h"
#include "texts/connection_page.h"

namespace konnexa {

namespace {

// The closer's answer when no such connection exists (any more).
constexpr std::uint32_t kNoSuchConnection = ENOENT;

}  // namespace

bool CloseSelectedConnection(WindowPort& port, ReportList& list, ConnectionCloser& closer,
                             const std::function<std::optional<std::size_t>()>& selectedRow) {
    if (port.AskMessage(std::string(texts::kCloseConnectionQuestion), MessageKind::Confirmation,
                        {MessageButton::Yes, MessageButton::No}) != ResultYes) {
        return false;
    }
    // The row is read after the answer, since the selection may have changed while the question
    // was open.
    const std::optional<std::size_t> index = selectedRow ? selectedRow() : std::nullopt;
    if (!index || *index >= list.Count() || !IsTcpImage(list.Row(*index).imageIndex)) {
        return false;
    }
    auto* record = dynamic_cast<ConnectionItemData*>(list.Record(*index));
    if (record == nullptr || !record->IsTcp()) {
        return false;
    }
    // The row handed to the closer below carries this state.
    record->dwState = kTcpStateDeleteTcb;
    const std::uint32_t result = record->IsIpv6() ? closer.SetTcp6Entry(record->Tcp6Row())
                                                  : closer.SetTcpEntry(record->TcpRow());
    if (result == kNoSuchConnection) {
        // It ended while the question was open; the next refresh takes its row away.
        throw PlatformError(result, std::string(texts::kConnectionGone));
    }
    // Any other result goes to CheckPlatformResult; the row leaves the list only after that.
    CheckPlatformResult(result);
    list.Delete(*index);
    return true;
}

CloseCommandState CloseCommandFor(const ReportList& list, std::optional<std::size_t> row,
                                  const ConnectionCloser& closer) {
    // No row, or an index beyond the list, leaves the command in its default state.
    if (!row || *row >= list.Count()) {
        return {};
    }
    // The state the row stands for, not the text it shows.
    const auto* record = dynamic_cast<const ConnectionItemData*>(list.Record(*row));
    if (record == nullptr || !record->IsTcp() || record->dwState != kTcpStateEstablished) {
        return {};
    }
    if (record->IsIpv6() && !closer.CanCloseIpv6()) {
        return {false, true};
    }
    return {true, false};
}

}  // namespace konnexa

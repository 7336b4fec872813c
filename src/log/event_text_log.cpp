/*
 * Writes one journal event as a fixed-width line of the text log: two padded event columns, then
 * the connection log's row format.
 */
#include "log/event_text_log.h"

#include <cmath>

#include "log/connection_log.h"
#include "platform/endpoint_rows.h"
#include "support/utf8_text.h"
#include "texts/log.h"

namespace konnexa {
namespace {

std::string_view GermanEventWord(ConnectionEventKind kind) {
    switch (kind) {
        case ConnectionEventKind::Present:
            return texts::kEventPresent;
        case ConnectionEventKind::Opened:
            return texts::kEventOpened;
        case ConnectionEventKind::Changed:
            return texts::kEventChanged;
        case ConnectionEventKind::Closed:
            return texts::kEventClosed;
    }
    return texts::kEventPresent;
}

// Seconds with one decimal, written with a decimal comma like every number of the program.
std::string GermanSeconds(double seconds) {
    // Rounds to tenths and then splits them: 12.34 s gives 123 tenths, written "12,3 s".
    const auto tenths = static_cast<long long>(std::llround(seconds * 10.0));
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " s";
}

}  // namespace

void AppendTextEvent(std::string& out, const EndpointFields& fields, const EventDetail& event,
                     std::string_view dateTimeText) {
    out.append(dateTimeText).push_back(' ');
    AppendPadded(out, GermanEventWord(event.kind), 11);
    out.push_back(' ');
    // Present and Opened leave the detail empty, but it is still padded to 24 so that the row's
    // columns line up with those of other events.
    std::string detail;
    if (event.kind == ConnectionEventKind::Changed) {
        detail = texts::EarlierStateText(TcpStateName(event.oldState));
    } else if (event.kind == ConnectionEventKind::Closed) {
        detail = texts::SeenForText(GermanSeconds(event.seenSeconds));
    }
    AppendPadded(out, detail, 24);
    out.push_back(' ');
    AppendConnectionLogLine(out, fields.texts);
}

}  // namespace konnexa

/*
 * Turns an endpoint, taken from a row of the connection list or from a journal event, into the
 * flat field sequence that the CSV and JSON writers share. FieldsOfRow and FieldsOfEvent copy the
 * numbers and borrow the seven column texts. VisitRecordFields then walks a LogRecord once,
 * reading numbers back out of the display texts (running number, process id and path), and emits
 * each field in the order of the name tables. The name tables and the emit calls must change
 * together, because each emit takes the next name.
 */
#include "log/endpoint_record.h"

#include <charconv>
#include <cstdio>

#include "monitor/connection_columns.h"
#include "platform/endpoint_rows.h"
#include "texts/tables.h"

namespace konnexa {

DigitsField::DigitsField(std::uint64_t value) {
    // to_chars cannot run out of room: the 24-byte buffer holds the 20 digits of the largest
    // 64-bit value, so size_ is the digit count, e.g. 4 for 1234.
    size_ = static_cast<std::size_t>(std::to_chars(text_, text_ + sizeof text_, value).ptr - text_);
}
namespace {

constexpr std::string_view kUnknownProcess = texts::kUnknown;

// The block's 17 names plus event, old_state, old_state_number and seen_seconds; VisitRecordFields
// emits in exactly this order.
constexpr std::array<std::string_view, 21> kEventFieldNames = {
    "event",          "time",           "refresh",          "protocol",
    "number",         "local_address",  "local_port",       "local_name",
    "local_service",  "remote_address", "remote_port",      "remote_name",
    "remote_service", "state",          "state_number",     "pid",
    "process",        "old_state",      "old_state_number", "seen_seconds",
    "ip_version",
};
constexpr std::array<std::string_view, 17> kBlockFieldNames = {
    "time",        "refresh",        "protocol",      "number",         "local_address",
    "local_port",  "local_name",     "local_service", "remote_address", "remote_port",
    "remote_name", "remote_service", "state",         "state_number",   "pid",
    "process",     "ip_version",
};

// from_chars accepts no leading blanks, so padded texts are trimmed first; only spaces are
// skipped, not tabs.
std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

// The leading decimal number of a text and the rest after it.
template <typename Number>
std::optional<Number> LeadingNumber(std::string_view text, std::string_view& rest) {
    Number value{};
    // Fails on a sign the type cannot take (so "-" for an unsigned id gives none) and on a value
    // out of range; on success rest starts just past the digits.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    rest = text.substr(static_cast<std::size_t>(end - text.data()));
    return value;
}

// The dotted quad, as FormatIPv4 writes it; without a formatted print, which would cost more than
// the rest of a record together.
std::string Dotted(std::uint32_t address) {
    char text[16];
    char* end = text;
    for (int shift = 0; shift < 32; shift += 8) {
        if (shift > 0) {
            *end++ = '.';
        }
        end = std::to_chars(end, text + sizeof text, (address >> shift) & 0xFFu).ptr;
    }
    return std::string(text, end);
}

}  // namespace

std::optional<EndpointFields> FieldsOfRow(const ReportList& list, std::size_t index) {
    // A row without connection data gives no fields, so callers can skip it.
    const ConnectionItemData* record = ConnectionDataOf(list.Row(index));
    if (record == nullptr) {
        return std::nullopt;
    }
    EndpointFields fields;
    fields.protocol = record->Protocol();
    fields.state = record->dwState;
    fields.localAddr = record->dwLocalAddr;
    fields.localPort = record->dwLocalPort;
    fields.remoteAddr = record->dwRemoteAddr;
    fields.remotePort = record->dwRemotePort;
    fields.ipv6 = record->Ipv6();
    for (std::size_t column = 0; column < fields.texts.size(); ++column) {
        fields.texts[column] = list.Text(index, static_cast<int>(column));
    }
    return fields;
}

EndpointFields FieldsOfEvent(const ConnectionEvent& event) {
    EndpointFields fields;
    fields.protocol = event.protocol;
    fields.state = event.state;
    fields.localAddr = event.localAddr;
    fields.localPort = event.localPort;
    fields.remoteAddr = event.remoteAddr;
    fields.remotePort = event.remotePort;
    // The fields borrow the event's IPv6 addresses and texts, so they must not outlive the event.
    fields.ipv6 = event.ipv6.get();
    for (std::size_t column = 0; column < fields.texts.size(); ++column) {
        fields.texts[column] = event.texts[column];
    }
    return fields;
}

std::optional<std::int32_t> RunningNumberOf(std::string_view caption) {
    // Example: "TCP      7" has its first blank at 3, and the trimmed rest starts with 7. A bare
    // "TCP" has no blank, and "TCP " leaves no digits; both give none.
    const auto blank = caption.find(' ');
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest;
    return LeadingNumber<std::int32_t>(SkipBlanks(caption.substr(blank)), rest);
}

std::optional<std::uint32_t> ProcessIdOf(std::string_view processText) {
    std::string_view rest;
    return LeadingNumber<std::uint32_t>(SkipBlanks(processText), rest);
}

std::optional<std::string_view> ProcessPathOf(std::string_view processText) {
    std::string_view rest;
    // A text with only an id, such as "812", has an empty rest and so no path.
    if (!LeadingNumber<std::uint32_t>(SkipBlanks(processText), rest) || rest.empty()) {
        return std::nullopt;
    }
    // One blank follows the id; the rest is the name, whatever it holds.
    rest.remove_prefix(1);
    if (rest.empty() || rest == kUnknownProcess) {
        return std::nullopt;
    }
    return rest;
}

std::string_view EventKindName(ConnectionEventKind kind) {
    switch (kind) {
        case ConnectionEventKind::Present:
            return "present";
        case ConnectionEventKind::Opened:
            return "opened";
        case ConnectionEventKind::Changed:
            return "changed";
        case ConnectionEventKind::Closed:
            return "closed";
    }
    return "present";
}

std::span<const std::string_view> RecordFieldNames(bool events) {
    return events ? std::span<const std::string_view>(kEventFieldNames)
                  : std::span<const std::string_view>(kBlockFieldNames);
}

void VisitRecordFields(const LogRecord& record,
                       void (*visit)(void* context, std::string_view name, FieldValue value),
                       void* context) {
    const EndpointFields& fields = record.fields;
    const bool tcp = fields.protocol == ConnectionProtocol::Tcp;
    const std::span<const std::string_view> names = RecordFieldNames(record.event.has_value());
    std::size_t next = 0;
    // Each emit consumes the next name, so the calls below must match the name table in count and
    // order; one call too many would index past the span.
    const auto emit = [&](FieldValue value) { visit(context, names[next++], value); };
    const auto null = [&] { emit({}); };
    const auto text = [&](std::string_view value) { emit({FieldValue::Kind::Text, value}); };
    // The digits live in this call's buffer, so visit must copy anything it keeps.
    const auto number = [&](auto value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        emit({FieldValue::Kind::Number,
              std::string_view(digits, static_cast<std::size_t>(end - digits))});
    };
    // A name is a text that differs from what the number alone would show.
    const auto name = [&](std::string_view shown, std::string_view plain) {
        if (shown == plain || shown.empty()) {
            null();
        } else {
            text(shown);
        }
    };
    if (record.event) {
        text(EventKindName(record.event->kind));
    }
    text(record.time);
    number(record.refresh);
    text(tcp ? "TCP" : "UDP");
    if (const auto running = RunningNumberOf(fields.texts[kProtocolColumn])) {
        number(*running);
    } else {
        null();
    }

    // An IPv6 endpoint uses its own address text. The same text is what the name cells are
    // compared with.
    const std::string localDotted =
        fields.ipv6 != nullptr ? fields.ipv6->localText : Dotted(fields.localAddr);
    text(localDotted);
    const std::uint16_t localPort = PortNumber(fields.localPort);
    number(localPort);
    name(fields.texts[kLocalAddressColumn], localDotted);
    name(fields.texts[kLocalPortColumn], std::to_string(localPort));

    if (tcp) {
        const std::string remoteDotted =
            fields.ipv6 != nullptr ? fields.ipv6->remoteText : Dotted(fields.remoteAddr);
        text(remoteDotted);
        const std::uint16_t remotePort = PortNumber(fields.remotePort);
        number(remotePort);
        name(fields.texts[kRemoteAddressColumn], remoteDotted);
        name(fields.texts[kRemotePortColumn], std::to_string(remotePort));
        text(TcpStateName(fields.state));
        number(fields.state);
    } else {
        // A UDP endpoint has no remote side and no state.
        for (int i = 0; i < 6; ++i) {
            null();
        }
    }

    const std::string_view process = fields.texts[kProcessColumn];
    if (const auto pid = ProcessIdOf(process)) {
        number(*pid);
    } else {
        null();
    }
    if (const auto path = ProcessPathOf(process)) {
        text(*path);
    } else {
        null();
    }

    // The three event-only fields: the old state's name and number for a change and the seen
    // seconds for a close, null otherwise.
    if (record.event) {
        if (record.event->kind == ConnectionEventKind::Changed) {
            text(TcpStateName(record.event->oldState));
            number(record.event->oldState);
        } else {
            null();
            null();
        }
        if (record.event->kind == ConnectionEventKind::Closed) {
            char seconds[32];
            // Three decimals, so 12.5 becomes "12.500"; it is tagged Number so that JSON writes it
            // bare.
            std::snprintf(seconds, sizeof seconds, "%.3f", record.event->seenSeconds);
            emit({FieldValue::Kind::Number, seconds});
        } else {
            null();
        }
    }
    // ip_version is last in both tables, so it comes after the event-only fields.
    emit({FieldValue::Kind::Number, fields.ipv6 != nullptr ? "6" : "4"});
}

}  // namespace konnexa

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "monitor/connection_item_data.h"
#include "monitor/connection_journal.h"
#include "monitor/report_list.h"

namespace konnexa {

// One endpoint as the field-based formats see it: the numbers of its record and the texts of
// its seven columns (views into the list or into an event).
struct EndpointFields {
    ConnectionProtocol protocol = ConnectionProtocol::Tcp;
    std::uint32_t state = 0;
    std::uint32_t localAddr = 0;
    std::uint32_t localPort = 0;
    std::uint32_t remoteAddr = 0;
    std::uint32_t remotePort = 0;
    // The addresses of an IPv6 endpoint; null for IPv4.
    const Ipv6Endpoints* ipv6 = nullptr;
    std::array<std::string_view, 7> texts{};
};

// The fields of a row of the connection list; none for a row without a connection record.
std::optional<EndpointFields> FieldsOfRow(const ReportList& list, std::size_t index);
EndpointFields FieldsOfEvent(const ConnectionEvent& event);

// The running number in a caption such as "TCP      7"; none for a bare "TCP" or "UDP".
std::optional<std::int32_t> RunningNumberOf(std::string_view caption);
// The process id of a process text such as "  812 /usr/sbin/sshd"; none for "-".
std::optional<std::uint32_t> ProcessIdOf(std::string_view processText);
// The process's path or file name in a process text; none for "-" and for a process that was
// not found ("unbekannt").
std::optional<std::string_view> ProcessPathOf(std::string_view processText);

// What an event adds to an endpoint's fields.
struct EventDetail {
    ConnectionEventKind kind = ConnectionEventKind::Present;
    std::uint32_t oldState = 0;  // Changed
    double seenSeconds = 0;      // Closed
};

// One record of the field-based formats: an endpoint at a refresh, for a block or an event.
struct LogRecord {
    EndpointFields fields;
    std::string_view time;      // ISO 8601 with the offset from UTC
    std::uint64_t refresh = 0;  // 1 for the run's first refresh
    std::optional<EventDetail> event;
};

// The English word of an event kind as the field-based formats write it.
std::string_view EventKindName(ConnectionEventKind kind);

// A field's value: nothing (null), a number (written as it stands), or a text.
struct FieldValue {
    enum class Kind : std::uint8_t { Null, Number, Text };
    Kind kind = Kind::Null;
    std::string_view text;
};

// A number as the field-based formats write it: digits alone, no grouping. The field lives as
// long as this object.
class DigitsField {
public:
    explicit DigitsField(std::uint64_t value);
    FieldValue Field() const { return {FieldValue::Kind::Number, {text_, size_}}; }

private:
    char text_[24];
    std::size_t size_ = 0;
};

// The field names of a record, in the order both formats write them. Event records have
// "event" first and three fields before the last that block records lack; "ip_version" is the
// last field of both, so that the columns of the IPv4 fields stand where they always stood.
std::span<const std::string_view> RecordFieldNames(bool events);

// Calls visit(name, value) for each field of the record, in the order of RecordFieldNames.
// Values live only for the call.
void VisitRecordFields(const LogRecord& record,
                       void (*visit)(void* context, std::string_view name, FieldValue value),
                       void* context);

}  // namespace konnexa

namespace konnexa {

template <typename Visit>
void ForEachRecordField(const LogRecord& record, Visit&& visit) {
    using Callable = std::remove_reference_t<Visit>;
    VisitRecordFields(
        record,
        [](void* context, std::string_view name, FieldValue value) {
            (*static_cast<Callable*>(context))(name, value);
        },
        &visit);
}

}  // namespace konnexa

#pragma once

#include <string>

#include "log/endpoint_record.h"

namespace konnexa {

// A record as one line of JSON Lines: an object of the fields in their fixed order, null where a
// field has no value, ended by LF. Texts are written as UTF-8 with quotes, backslashes and
// control characters escaped; bytes that are not well-formed UTF-8 become U+FFFD, so that every
// line is valid JSON whatever a host name or a path holds.
void AppendJsonRecord(std::string& out, const LogRecord& record);

// One "name":value member of an object: separator is '{' before the first member and becomes
// ','; the caller closes the object.
void AppendJsonField(std::string& out, char& separator, std::string_view name, FieldValue value);

// A text as a JSON string, with its quotes.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace konnexa

/*
 * Writes records as JSON objects, one per line, through the same field walk as CSV.
 * AppendJsonField emits the members and AppendJsonString escapes the texts, replacing invalid
 * UTF-8 one byte at a time.
 */
#include "log/json_log.h"

#include <cstdint>

namespace konnexa {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // Leads C0 and C1 could only start overlong forms of ASCII. F5 and above, and continuation
    // bytes 80 to BF, cannot lead a sequence. All of these give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The second-byte bounds reject overlong forms after E0 and F0, cap F4 at U+10FFFF, and
        // after ED exclude the surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    while (!text.empty()) {
        const auto c = static_cast<std::uint8_t>(text.front());
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text);
            // Only the bad lead byte is replaced, so the next byte is checked anew: "\xE2("
            // becomes U+FFFD followed by "(".
            if (length == 0) {
                out.append(kReplacement);
                text.remove_prefix(1);
            } else {
                out.append(text.substr(0, length));
                text.remove_prefix(length);
            }
            continue;
        }
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out.append("\\u00");
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
        text.remove_prefix(1);
    }
    out.push_back('"');
}

void AppendJsonField(std::string& out, char& separator, std::string_view name, FieldValue value) {
    out.push_back(separator);
    separator = ',';
    out.push_back('"');
    // The name is written as it stands, so it must need no escaping; the callers shown pass names
    // from constant tables.
    out.append(name);
    out.append("\":");
    switch (value.kind) {
        case FieldValue::Kind::Null:
            out.append("null");
            break;
        case FieldValue::Kind::Number:
            // Number text goes out unquoted, so it must already be a valid JSON number.
            out.append(value.text);
            break;
        case FieldValue::Kind::Text:
            AppendJsonString(out, value.text);
            break;
    }
}

void AppendJsonRecord(std::string& out, const LogRecord& record) {
    char separator = '{';
    ForEachRecordField(record, [&](std::string_view name, FieldValue value) {
        AppendJsonField(out, separator, name, value);
    });
    // Lines end with LF alone, unlike the CR LF of the text and CSV formats.
    out.append("}\n");
}

}  // namespace konnexa

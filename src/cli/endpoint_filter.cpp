/*
 * Decides whether one endpoint passes konnexa-log's filter, and reads a TCP state from the command
 * line. Matches tries the process, port and state lists in turn, each only when it is not empty.
 * ParseTcpState takes a number, or a state name compared after Folded has lowered its case.
 */
#include "cli/endpoint_filter.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/endpoint_rows.h"

namespace konnexa {
namespace {

bool Contains(const auto& values, auto value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Lower case for ASCII letters and the upper-case letters of Latin-1 (as their UTF-8 pairs),
// which covers every letter of the state names.
std::string Folded(std::string_view text) {
    std::string folded(text);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        auto& c = folded[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < folded.size()) {
            auto& next = folded[i + 1];
            const auto byte = static_cast<unsigned char>(next);
            if (byte >= 0x80 && byte <= 0x9E && byte != 0x97) {
                next = static_cast<char>(byte + 0x20);
            }
            ++i;
        }
    }
    return folded;
}

}  // namespace

bool EndpointFilter::Matches(const EndpointFields& fields,
                             std::optional<std::uint32_t> oldState) const {
    if (!pids.empty()) {
        // An endpoint whose text gives no process id fails any pid list.
        const auto pid = ProcessIdOf(fields.texts[6]);
        if (!pid || !Contains(pids, *pid)) {
            return false;
        }
    }
    const bool tcp = fields.protocol == ConnectionProtocol::Tcp;
    // A UDP endpoint matches on its local port only; a TCP one matches on either port.
    if (!ports.empty() && !Contains(ports, PortNumber(fields.localPort)) &&
        !(tcp && Contains(ports, PortNumber(fields.remotePort)))) {
        return false;
    }
    // A state list that is not empty rejects every UDP endpoint.
    if (!states.empty() &&
        !(tcp && (Contains(states, fields.state) || (oldState && Contains(states, *oldState))))) {
        return false;
    }
    return true;
}

std::optional<std::uint32_t> ParseTcpState(std::string_view text) {
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // A text that reads whole as a number is never tried as a name: "07" gives 7, and a number
    // outside the state range gives none.
    if (error == std::errc() && end == text.data() + text.size()) {
        if (number >= kTcpStateClosed && number <= kTcpStateDeleteTcb) {
            return number;
        }
        return std::nullopt;
    }
    // Each state's name is folded the same way and compared whole, so letter case is ignored, also
    // for letters like Ä.
    const std::string wanted = Folded(text);
    for (std::uint32_t state = kTcpStateClosed; state <= kTcpStateDeleteTcb; ++state) {
        if (Folded(TcpStateName(state)) == wanted) {
            return state;
        }
    }
    return std::nullopt;
}

}  // namespace konnexa

/*
 * Finds the name that the socket layer's services database gives a port and protocol.
 */
#include "platform/windows/winsock_services.h"

#include <winsock2.h>

#include <cctype>
#include <cstring>

namespace konnexa {

std::optional<std::string> WinsockServices::ServiceName(std::uint16_t port,
                                                        std::string_view protocol) {
    // The database spells protocols in lower case; not every implementation ignores case.
    std::string lower(protocol);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // getservbyport takes the port in network byte order, so htons converts it before the cast to
    // int.
    const servent* entry = getservbyport(static_cast<int>(htons(port)), lower.c_str());
    // No entry, or an entry with a missing or empty name, gives nothing; otherwise the name is
    // copied, because the entry belongs to the socket layer.
    if (entry == nullptr || entry->s_name == nullptr || entry->s_name[0] == '\0') {
        return std::nullopt;
    }
    return std::string(entry->s_name);
}

}  // namespace konnexa

#include "platform/linux/proc_net_sockets.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "platform/endpoint_rows.h"
#include "platform/linux/proc_text_file.h"

namespace konnexa {

namespace {

// The columns of a line: "sl local_address rem_address st tx_queue:rx_queue tr:tm->when
// retrnsmt uid timeout inode ...".
constexpr std::size_t kLocalColumn = 1;
constexpr std::size_t kRemoteColumn = 2;
constexpr std::size_t kStateColumn = 3;
constexpr std::size_t kInodeColumn = 9;
constexpr std::size_t kColumnsNeeded = kInodeColumn + 1;

// Parses all of text into value; false for an empty, partly numeric or too large text.
template <typename Number>
bool ParseInto(std::string_view text, int base, Number& value) {
    const auto parsed = ParseWholeNumber<Number>(text, base);
    if (parsed) {
        value = *parsed;
    }
    return parsed.has_value();
}

// "0100007F:0050": the address as the kernel's 32-bit word in hexadecimal, whose bytes in
// memory are the address in network order, and the port number in hexadecimal.
bool ParseEndpoint(std::string_view text, std::uint32_t& address, std::uint32_t& port) {
    const std::size_t colon = text.find(':');
    if (colon != 8 || text.size() != 13) {
        return false;
    }
    std::uint32_t word = 0;
    std::uint16_t number = 0;
    if (!ParseInto(text.substr(0, colon), 16, word) ||
        !ParseInto(text.substr(colon + 1), 16, number)) {
        return false;
    }
    address = AddressFieldFromBytes(&word);
    port = PortField(number);
    return true;
}

// "00000000000000000000FFFF0100007F:1F90": the address as the kernel's four 32-bit words in
// hexadecimal, whose bytes in memory are the address in network order, and the port.
bool ParseEndpoint6(std::string_view text, std::array<std::uint8_t, 16>& address,
                    std::uint32_t& port) {
    const std::size_t colon = text.find(':');
    if (colon != 32 || text.size() != 37) {
        return false;
    }
    for (std::size_t word = 0; word < 4; ++word) {
        std::uint32_t value = 0;
        if (!ParseInto(text.substr(word * 8, 8), 16, value)) {
            return false;
        }
        std::memcpy(&address[word * 4], &value, sizeof value);
    }
    std::uint16_t number = 0;
    if (!ParseInto(text.substr(colon + 1), 16, number)) {
        return false;
    }
    port = PortField(number);
    return true;
}

// The columns a line needs, or nothing for the heading and for lines with too few columns.
std::optional<std::array<std::string_view, kColumnsNeeded>> SplitLine(std::string_view line) {
    std::array<std::string_view, kColumnsNeeded> columns;
    std::size_t count = 0;
    std::size_t position = 0;
    while (count < columns.size()) {
        position = line.find_first_not_of(' ', position);
        if (position == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find(' ', position), line.size());
        columns[count++] = line.substr(position, end - position);
        position = end;
    }
    // The first column is the slot number with a colon; the heading has "sl" there.
    if (count < kColumnsNeeded || columns[0].size() < 2 || columns[0].back() != ':') {
        return std::nullopt;
    }
    std::uint32_t slot = 0;
    if (!ParseInto(columns[0].substr(0, columns[0].size() - 1), 10, slot)) {
        return std::nullopt;
    }
    return columns;
}

// State and inode, the same in both tables.
template <typename Socket>
bool ParseStateAndInode(const std::array<std::string_view, kColumnsNeeded>& columns,
                        Socket& socket) {
    return columns[kStateColumn].size() <= 2 &&
           ParseInto(columns[kStateColumn], 16, socket.linuxState) &&
           ParseInto(columns[kInodeColumn], 10, socket.inode);
}

std::optional<KernelSocket> ParseLine(std::string_view line) {
    const auto columns = SplitLine(line);
    KernelSocket socket;
    if (!columns || !ParseEndpoint((*columns)[kLocalColumn], socket.localAddr, socket.localPort) ||
        !ParseEndpoint((*columns)[kRemoteColumn], socket.remoteAddr, socket.remotePort) ||
        !ParseStateAndInode(*columns, socket)) {
        return std::nullopt;
    }
    return socket;
}

std::optional<Inet6Socket> ParseLine6(std::string_view line) {
    const auto columns = SplitLine(line);
    Inet6Socket socket;
    if (!columns || !ParseEndpoint6((*columns)[kLocalColumn], socket.localAddr, socket.localPort) ||
        !ParseEndpoint6((*columns)[kRemoteColumn], socket.remoteAddr, socket.remotePort) ||
        !ParseStateAndInode(*columns, socket)) {
        return std::nullopt;
    }
    return socket;
}

template <typename Socket, typename Parse>
std::vector<Socket> ParseLines(std::string_view text, Parse parse) {
    std::vector<Socket> sockets;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (const auto socket = parse(text.substr(start, end - start))) {
            sockets.push_back(*socket);
        }
        start = end + 1;
    }
    return sockets;
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::string text;
    if (ReadProcTextFile(path, text) != 0) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::vector<KernelSocket> ParseProcNetSockets(std::string_view text) {
    return ParseLines<KernelSocket>(text, ParseLine);
}

std::vector<Inet6Socket> ParseProcNet6Sockets(std::string_view text) {
    return ParseLines<Inet6Socket>(text, ParseLine6);
}

std::optional<std::vector<KernelSocket>> ReadProcNetSockets(const std::string& rootDir,
                                                            InetProtocol protocol) {
    const bool tcp = protocol == InetProtocol::Tcp;
    const auto text = ReadWholeFile(PathUnderRoot(rootDir, tcp ? "proc/net/tcp" : "proc/net/udp"));
    if (!text) {
        return std::nullopt;
    }
    std::vector<KernelSocket> sockets = ParseProcNetSockets(*text);

    // The IPv4 endpoints of IPv6 sockets; a system without IPv6 has no such table. The table
    // does not tell which sockets are IPv6-only: those bound to :: follow the system's default,
    // except where an IPv4 socket on 0.0.0.0 holds the same port, which a socket on :: taking
    // IPv4 could not have been bound beside (servers that listen on both make the IPv6 one
    // IPv6-only).
    const auto text6 =
        ReadWholeFile(PathUnderRoot(rootDir, tcp ? "proc/net/tcp6" : "proc/net/udp6"));
    if (text6) {
        const auto v6OnlyDefault =
            ReadWholeFile(PathUnderRoot(rootDir, "proc/sys/net/ipv6/bindv6only"));
        const bool takesIpv4 =
            !v6OnlyDefault || v6OnlyDefault->empty() || (*v6OnlyDefault)[0] == '0';
        std::unordered_set<std::uint32_t> wildcardPorts;
        for (const KernelSocket& socket : sockets) {
            if (socket.localAddr == 0 && socket.remoteAddr == 0) {
                wildcardPorts.insert(socket.localPort);
            }
        }
        for (Inet6Socket& socket : ParseProcNet6Sockets(*text6)) {
            socket.takesIpv4 = takesIpv4 && !wildcardPorts.contains(socket.localPort);
            if (const auto ipv4 = Ipv4EndpointOf(socket)) {
                sockets.push_back(*ipv4);
            }
        }
    }
    return sockets;
}

std::vector<Inet6Socket> ReadProcNet6Endpoints(const std::string& rootDir, InetProtocol protocol) {
    const auto text = ReadWholeFile(
        PathUnderRoot(rootDir, protocol == InetProtocol::Tcp ? "proc/net/tcp6" : "proc/net/udp6"));
    if (!text) {
        return {};
    }
    std::vector<Inet6Socket> sockets = ParseProcNet6Sockets(*text);
    std::erase_if(sockets, [](const Inet6Socket& socket) { return !IsIpv6Endpoint(socket); });
    return sockets;
}

std::string PathUnderRoot(const std::string& rootDir, std::string_view relativePath) {
    std::string path = rootDir.empty() ? std::string("/") : rootDir;
    if (path.back() != '/') {
        path += '/';
    }
    path += relativePath;
    return path;
}

}  // namespace konnexa

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace konnexa {

// One adapter's line of /proc/net/dev.
struct NetDevLine {
    std::string name;
    std::uint64_t rxBytes = 0;
    std::uint64_t rxPackets = 0;
    std::uint64_t rxErrors = 0;
    std::uint64_t rxDropped = 0;
    std::uint64_t rxMulticast = 0;
    std::uint64_t txBytes = 0;
    std::uint64_t txPackets = 0;
    std::uint64_t txErrors = 0;
    std::uint64_t txDropped = 0;
};

// One entry of /proc/net/arp. The address is in network byte order.
struct ArpLine {
    std::uint32_t address = 0;
    std::uint32_t hwType = 0;
    std::uint32_t flags = 0;  // ATF_COM 0x2 (complete), ATF_PERM 0x4 (permanent) ...
    std::uint32_t hwAddressLength = 0;
    std::array<std::uint8_t, 8> hwAddress{};
    std::string device;
};

// One route of /proc/net/route. Addresses and masks are in network byte order.
struct RouteLine {
    std::string device;
    std::uint32_t destination = 0;
    std::uint32_t gateway = 0;
    std::uint32_t flags = 0;  // RTF_UP 0x1, RTF_GATEWAY 0x2, RTF_HOST 0x4 ...
    std::uint32_t metric = 0;
    std::uint32_t mask = 0;
};

// The parsers skip headings and every line that does not parse.
std::vector<NetDevLine> ParseProcNetDev(std::string_view text);
std::vector<ArpLine> ParseProcNetArp(std::string_view text);
std::vector<RouteLine> ParseProcNetRoute(std::string_view text);

// What /sys/class/net/<name>/ tells of an adapter; absent files leave the defaults.
struct SysNetFacts {
    bool present = false;  // ifindex was readable
    std::uint32_t index = 0;
    std::uint32_t arpHardwareType = 0;  // ARPHRD_*
    std::uint32_t mtu = 0;
    std::int64_t speedMbits = -1;  // -1 when unknown
    std::uint32_t addressLength = 0;
    std::array<std::uint8_t, 8> address{};
    std::string operState;
    std::uint32_t flags = 0;  // IFF_*
    std::uint64_t rxNoHandler = 0;
};

SysNetFacts ReadSysNetFacts(const std::string& rootDir, const std::string& name);

// The text of one file of an adapter's folder by its name relative to the folder ("mtu",
// "statistics/rx_nohandler"), or nothing when it cannot be read.
using SysFileReader = std::function<std::optional<std::string>(const char* file)>;

// The facts that the files of an adapter's folder tell, whatever their content.
SysNetFacts ParseSysNetFacts(const SysFileReader& readFile);

// The interface index of an adapter name; 0 when it cannot be read.
std::uint32_t InterfaceIndexOf(const std::string& rootDir, const std::string& name);

// An ARPHRD_* hardware type as the interface type of the MIB (IANA ifType).
std::uint32_t IfTypeOfArpHardware(std::uint32_t arpHardwareType);

// The kernel's operstate text as the MIB's ifOperStatus; "unknown" counts as up when the
// adapter is administratively up (the loopback adapter reports it so).
std::uint32_t OperStatusOf(std::string_view operState, bool adminUp);

// Bytes given as hexadecimal pairs joined by ":"; at most eight are kept. Nothing when the
// text is not of that form.
bool ParseHardwareAddress(std::string_view text, std::array<std::uint8_t, 8>& bytes,
                          std::uint32_t& length);

}  // namespace konnexa

/*
 * Turns the text of /proc/net/dev, /proc/net/arp and /proc/net/route into records, and gathers an
 * adapter's facts from its /sys/class/net folder. Each table parser splits the text into lines and
 * blank-separated fields and drops any line where a needed field fails to parse, which is how the
 * headings fall away. Sysfs reading goes through a SysFileReader: ReadSysNetFacts builds one over
 * the real folder, while ParseSysNetFacts works with any reader. IfTypeOfArpHardware and
 * OperStatusOf turn kernel values into MIB numbers.
 */
#include "platform/linux/proc_net_tables.h"

#include <arpa/inet.h>

#include <algorithm>
#include <optional>

#include "platform/linux/proc_net_sockets.h"
#include "platform/linux/proc_text_file.h"

namespace konnexa {

namespace {

// Accepts an optional 0x or 0X prefix and rejects values above 32 bits, so "FFFFFFFF" gives
// 0xFFFFFFFF while "100000000" gives nothing.
std::optional<std::uint32_t> ParseHex32(std::string_view field) {
    if (field.starts_with("0x") || field.starts_with("0X")) {
        field.remove_prefix(2);
    }
    const auto value = ParseUnsigned(field, 16);
    if (!value || *value > 0xFFFFFFFFu) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint32_t> ParseDottedAddress(std::string_view field) {
    const std::string text(field);
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(address.s_addr);
}

// Strips only trailing newlines, carriage returns and spaces, so "eth0 \n" becomes "eth0"; leading
// blanks stay.
std::string TrimmedLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::optional<std::string> ReadSysFile(const SysFileReader& readFile, const char* file) {
    auto text = readFile(file);
    if (!text) {
        return std::nullopt;
    }
    return TrimmedLine(std::move(*text));
}

// Text starting with lowercase 0x goes through ParseHex32 and is limited to 32 bits; any other
// text is read as signed decimal, so a value such as -1 still parses.
std::optional<std::int64_t> ReadSysNumber(const SysFileReader& readFile, const char* file) {
    const auto text = ReadSysFile(readFile, file);
    if (!text) {
        return std::nullopt;
    }
    if (text->starts_with("0x")) {
        const auto value = ParseHex32(*text);
        return value ? std::optional<std::int64_t>(*value) : std::nullopt;
    }
    return ParseSigned(*text);
}

// A name that cannot climb out of /sys/class/net.
bool PlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The files of /sys/class/net/<name>/ under rootDir.
SysFileReader SysNetFolder(const std::string& rootDir, const std::string& name) {
    // The lambda owns the joined folder path, which ends in "/", so the reader outlives rootDir
    // and name. Each call reads the whole file afresh, and any read error gives nothing.
    return [folder = PathUnderRoot(rootDir, "sys/class/net/" + name + "/")](
               const char* file) -> std::optional<std::string> {
        std::string text;
        if (ReadProcTextFile(folder + file, text) != 0) {
            return std::nullopt;
        }
        return text;
    };
}

}  // namespace

std::vector<NetDevLine> ParseProcNetDev(std::string_view text) {
    std::vector<NetDevLine> adapters;
    for (std::string_view line : SplitLines(text)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;  // the two heading lines
        }
        const auto nameFields = SplitBlanks(line.substr(0, colon));
        const auto fields = SplitBlanks(line.substr(colon + 1));
        // Requires exactly one word before the colon and at least 16 numbers after it. All 16
        // numbers must parse, even the ones that are not kept.
        if (nameFields.size() != 1 || fields.size() < 16) {
            continue;
        }
        std::array<std::uint64_t, 16> numbers{};
        bool valid = true;
        for (std::size_t i = 0; i < numbers.size() && valid; ++i) {
            const auto value = ParseUnsigned(fields[i]);
            valid = value.has_value();
            numbers[i] = value.value_or(0);
        }
        if (!valid) {
            continue;
        }
        // Keeps receive bytes, packets, errors and drops (columns 0-3), receive multicast (7), and
        // transmit bytes, packets, errors and drops (8-11).
        adapters.push_back({std::string(nameFields[0]), numbers[0], numbers[1], numbers[2],
                            numbers[3], numbers[7], numbers[8], numbers[9], numbers[10],
                            numbers[11]});
    }
    return adapters;
}

// Every colon-separated piece must be one or two hex digits. "aa:bb:cc:dd:ee:ff" gives length 6,
// while an empty text, "aa::bb" or a trailing colon fail with the bytes cleared and length 0.
// Pieces past the eighth are still checked but not stored.
bool ParseHardwareAddress(std::string_view text, std::array<std::uint8_t, 8>& bytes,
                          std::uint32_t& length) {
    bytes.fill(0);
    length = 0;
    std::size_t count = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(':', start), text.size());
        const std::string_view pair = text.substr(start, end - start);
        const auto value = ParseUnsigned(pair, 16);
        if (pair.empty() || pair.size() > 2 || !value) {
            bytes.fill(0);
            return false;
        }
        if (count < bytes.size()) {
            bytes[count] = static_cast<std::uint8_t>(*value);
        }
        ++count;
        start = end + 1;
    }
    length = static_cast<std::uint32_t>(std::min(count, bytes.size()));
    return true;
}

// Reads the address, hardware type, flags, hardware address and device columns (0-3 and 5); the
// mask column (4) is not read.
std::vector<ArpLine> ParseProcNetArp(std::string_view text) {
    std::vector<ArpLine> entries;
    for (std::string_view line : SplitLines(text)) {
        const auto fields = SplitBlanks(line);
        if (fields.size() < 6) {
            continue;
        }
        ArpLine entry;
        const auto address = ParseDottedAddress(fields[0]);
        const auto hwType = ParseHex32(fields[1]);
        const auto flags = ParseHex32(fields[2]);
        if (!address || !hwType || !flags ||
            !ParseHardwareAddress(fields[3], entry.hwAddress, entry.hwAddressLength)) {
            continue;  // also the heading
        }
        entry.address = *address;
        entry.hwType = *hwType;
        entry.flags = *flags;
        entry.device = std::string(fields[5]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Reads Iface (0), Destination (1), Gateway (2), Flags (3), Metric (6) and Mask (7); RefCnt, Use
// and the later columns are ignored.
std::vector<RouteLine> ParseProcNetRoute(std::string_view text) {
    std::vector<RouteLine> routes;
    for (std::string_view line : SplitLines(text)) {
        const auto fields = SplitBlanks(line);
        if (fields.size() < 8) {
            continue;
        }
        const auto destination = ParseHex32(fields[1]);
        const auto gateway = ParseHex32(fields[2]);
        const auto flags = ParseHex32(fields[3]);
        // The metric is decimal, unlike the hexadecimal address columns. A metric above 32 bits is
        // clamped to 0xFFFFFFFF instead of dropping the route.
        const auto metric = ParseUnsigned(fields[6]);
        const auto mask = ParseHex32(fields[7]);
        if (!destination || !gateway || !flags || !metric || !mask) {
            continue;  // also the heading
        }
        // The kernel prints each address as the 32-bit value it stores in network byte order,
        // so on this little-endian reading the number is already the address field.
        routes.push_back({std::string(fields[0]), *destination, *gateway, *flags,
                          static_cast<std::uint32_t>(std::min<std::uint64_t>(*metric, 0xFFFFFFFFu)),
                          *mask});
    }
    return routes;
}

// Names such as ".." or "a/b" get the default facts, with present false, before any file is
// opened.
SysNetFacts ReadSysNetFacts(const std::string& rootDir, const std::string& name) {
    if (!PlainName(name)) {
        return {};
    }
    return ParseSysNetFacts(SysNetFolder(rootDir, name));
}

// ifindex decides presence: if it is missing, negative or above 32 bits, the defaults come back
// and no other file is read. The other numbers are clamped into 0..0xFFFFFFFF, and a missing file
// gives 0, so an mtu of -5 reads as 0.
SysNetFacts ParseSysNetFacts(const SysFileReader& readFile) {
    SysNetFacts facts;
    const auto index = ReadSysNumber(readFile, "ifindex");
    if (!index || *index < 0 || *index > 0xFFFFFFFF) {
        return facts;
    }
    facts.present = true;
    facts.index = static_cast<std::uint32_t>(*index);
    const auto clamp32 = [](std::optional<std::int64_t> value) {
        return static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(value.value_or(0), 0, 0xFFFFFFFF));
    };
    facts.arpHardwareType = clamp32(ReadSysNumber(readFile, "type"));
    facts.mtu = clamp32(ReadSysNumber(readFile, "mtu"));
    facts.flags = clamp32(ReadSysNumber(readFile, "flags"));
    // speed stays signed and is not clamped; a missing or unparsable file gives -1.
    facts.speedMbits = ReadSysNumber(readFile, "speed").value_or(-1);
    if (const auto address = ReadSysFile(readFile, "address")) {
        ParseHardwareAddress(*address, facts.address, facts.addressLength);
    }
    // addr_len can only shorten the parsed length: "aa:bb:cc:dd:ee:ff" with addr_len 4 gives 4,
    // while addr_len 8 keeps 6.
    if (const auto length = ReadSysNumber(readFile, "addr_len")) {
        facts.addressLength = std::min<std::uint32_t>(facts.addressLength, clamp32(*length));
    }
    facts.operState = ReadSysFile(readFile, "operstate").value_or(std::string());
    // rx_nohandler keeps all 64 bits; a missing or unparsable file leaves 0.
    if (const auto noHandler = ReadSysFile(readFile, "statistics/rx_nohandler")) {
        facts.rxNoHandler = ParseUnsigned(*noHandler).value_or(0);
    }
    return facts;
}

std::uint32_t InterfaceIndexOf(const std::string& rootDir, const std::string& name) {
    if (!PlainName(name)) {
        return 0;
    }
    const auto index = ReadSysNumber(SysNetFolder(rootDir, name), "ifindex");
    // Index 0 is refused as well, since 0 is the result that means unreadable.
    return index && *index > 0 && *index <= 0xFFFFFFFF ? static_cast<std::uint32_t>(*index) : 0;
}

// Several tunnel types share 131. Any value not listed, including the 0 left by a missing type
// file, gives 1.
std::uint32_t IfTypeOfArpHardware(std::uint32_t arpHardwareType) {
    switch (arpHardwareType) {
        case 1:          // ARPHRD_ETHER
            return 6;    // ethernetCsmacd
        case 772:        // ARPHRD_LOOPBACK
            return 24;   // softwareLoopback
        case 801:        // ARPHRD_IEEE80211
            return 71;   // ieee80211
        case 512:        // ARPHRD_PPP
            return 23;   // ppp
        case 32:         // ARPHRD_INFINIBAND
            return 199;  // infiniband
        case 768:        // ARPHRD_TUNNEL
        case 769:        // ARPHRD_TUNNEL6
        case 776:        // ARPHRD_SIT
        case 778:        // ARPHRD_IPGRE
            return 131;  // tunnel
        default:
            return 1;  // other
    }
}

// Any text not listed, including "unknown" and the empty string left by a missing operstate file,
// gives 1 when adminUp and 4 otherwise.
std::uint32_t OperStatusOf(std::string_view operState, bool adminUp) {
    if (operState == "up") {
        return 1;
    }
    if (operState == "down") {
        return 2;
    }
    if (operState == "testing") {
        return 3;
    }
    if (operState == "dormant") {
        return 5;
    }
    if (operState == "notpresent") {
        return 6;
    }
    if (operState == "lowerlayerdown") {
        return 7;
    }
    return adminUp ? 1 : 4;  // unknown
}

}  // namespace konnexa

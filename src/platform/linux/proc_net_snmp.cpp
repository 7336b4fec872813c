/*
 * Turns the text of /proc/net/snmp and /proc/net/snmp6 into maps of counters and fills the MIB-II
 * records from them. ParseProcNetSnmp pairs each header line with the value line after it into a
 * map per group, while ParseProcNetSnmp6 reads name and value lines into one flat map. The record
 * builders look each field up by name through Group or Counters6, which give 0 for a missing name
 * and keep the low 32 bits. LinuxNetworkStatistics rereads the file under its root on every call;
 * the IPv4 getters return an errno, the IPv6 ones only whether the file could be read.
 */
#include "platform/linux/proc_net_snmp.h"

#include <vector>

#include "platform/linux/proc_net_sockets.h"
#include "platform/linux/proc_text_file.h"

namespace konnexa {

namespace {

// One group's counters with a reader that gives 0 for a missing one.
class Group {
public:
    // A missing group leaves values_ null, so every lookup gives 0 instead of failing the record.
    Group(const SnmpCounters& counters, std::string_view name) {
        const auto found = counters.find(name);
        if (found != counters.end()) {
            values_ = &found->second;
        }
    }

    std::uint32_t operator()(const char* name) const {
        if (values_ == nullptr) {
            return 0;
        }
        const auto found = values_->find(name);
        // The cast keeps the low 32 bits: 4294967297 becomes 1.
        return found == values_->end() ? 0 : static_cast<std::uint32_t>(found->second);
    }

private:
    // Points into the SnmpCounters given to the constructor, which must outlive this Group.
    const std::map<std::string, std::uint64_t>* values_ = nullptr;
};

// Unsigned is tried first so values above the signed range stay exact; a negative one such as Tcp
// MaxConn -1 falls to the signed parse and becomes 18446744073709551615, whose low 32 bits,
// 4294967295, reach the record.
std::optional<std::uint64_t> CounterValue(std::string_view field) {
    if (const auto value = ParseUnsigned(field)) {
        return value;
    }
    if (const auto value = ParseSigned(field)) {
        return static_cast<std::uint64_t>(*value);
    }
    return std::nullopt;
}

MibIcmpStats IcmpDirection(const Group& icmp, const std::string& prefix) {
    // Icmp names carry the direction as a prefix: "In" and "Msgs" look up InMsgs.
    const auto get = [&](const char* name) { return icmp((prefix + name).c_str()); };
    MibIcmpStats stats;
    stats.dwMsgs = get("Msgs");
    stats.dwErrors = get("Errors");
    stats.dwDestUnreachs = get("DestUnreachs");
    stats.dwTimeExcds = get("TimeExcds");
    stats.dwParmProbs = get("ParmProbs");
    stats.dwSrcQuenchs = get("SrcQuenchs");
    stats.dwRedirects = get("Redirects");
    stats.dwEchos = get("Echos");
    stats.dwEchoReps = get("EchoReps");
    stats.dwTimestamps = get("Timestamps");
    stats.dwTimestampReps = get("TimestampReps");
    stats.dwAddrMasks = get("AddrMasks");
    stats.dwAddrMaskReps = get("AddrMaskReps");
    return stats;
}

// A reader of the IPv6 counters that gives 0 for a missing one, by prefix and name.
class Counters6 {
public:
    // The counters are held by reference, so the map must outlive this reader; the prefix is
    // owned.
    Counters6(const Snmp6Counters& counters, std::string prefix)
        : counters_(counters), prefix_(std::move(prefix)) {}

    std::uint32_t operator()(const char* name) const {
        const auto found = counters_.find(prefix_ + name);
        return found == counters_.end() ? 0 : static_cast<std::uint32_t>(found->second);
    }

private:
    const Snmp6Counters& counters_;
    std::string prefix_;
};

// The ICMPv6 names differ from the IPv4 ones (ParmProblems, EchoReplies); source quench, timestamp
// and address mask fields are not set here.
MibIcmpStats Icmp6Direction(const Counters6& get) {
    MibIcmpStats stats;
    stats.dwMsgs = get("Msgs");
    stats.dwErrors = get("Errors");
    stats.dwDestUnreachs = get("DestUnreachs");
    stats.dwTimeExcds = get("TimeExcds");
    stats.dwParmProbs = get("ParmProblems");
    stats.dwRedirects = get("Redirects");
    stats.dwEchos = get("Echos");
    stats.dwEchoReps = get("EchoReplies");
    return stats;
}

}  // namespace

Snmp6Counters ParseProcNetSnmp6(std::string_view text) {
    Snmp6Counters counters;
    for (const std::string_view line : SplitLines(text)) {
        const auto fields = SplitBlanks(line);
        // A blank line or one with extra fields is skipped without ending the parse.
        if (fields.size() != 2) {
            continue;
        }
        if (const auto value = ParseUnsigned(fields[1])) {
            // A name seen twice keeps its last value.
            counters.insert_or_assign(std::string(fields[0]), *value);
        }
    }
    return counters;
}

MibIpStats Ip6StatsOf(const Snmp6Counters& counters) {
    const Counters6 ip(counters, "Ip6");
    MibIpStats stats;
    stats.dwInReceives = ip("InReceives");
    stats.dwInHdrErrors = ip("InHdrErrors");
    stats.dwInAddrErrors = ip("InAddrErrors");
    // Counters6 joins prefix and name, so this reads Ip6OutForwDatagrams.
    stats.dwForwDatagrams = ip("OutForwDatagrams");
    stats.dwInUnknownProtos = ip("InUnknownProtos");
    stats.dwInDiscards = ip("InDiscards");
    stats.dwInDelivers = ip("InDelivers");
    stats.dwOutRequests = ip("OutRequests");
    stats.dwOutDiscards = ip("OutDiscards");
    stats.dwOutNoRoutes = ip("OutNoRoutes");
    stats.dwReasmTimeout = ip("ReasmTimeout");
    stats.dwReasmReqds = ip("ReasmReqds");
    stats.dwReasmOks = ip("ReasmOKs");
    stats.dwReasmFails = ip("ReasmFails");
    stats.dwFragOks = ip("FragOKs");
    stats.dwFragFails = ip("FragFails");
    stats.dwFragCreates = ip("FragCreates");
    return stats;
}

MibIcmp Icmp6Of(const Snmp6Counters& counters) {
    return {Icmp6Direction(Counters6(counters, "Icmp6In")),
            Icmp6Direction(Counters6(counters, "Icmp6Out"))};
}

MibUdpStats Udp6StatsOf(const Snmp6Counters& counters) {
    const Counters6 udp(counters, "Udp6");
    MibUdpStats stats;
    stats.dwInDatagrams = udp("InDatagrams");
    stats.dwNoPorts = udp("NoPorts");
    stats.dwInErrors = udp("InErrors");
    stats.dwOutDatagrams = udp("OutDatagrams");
    return stats;
}

SnmpCounters ParseProcNetSnmp(std::string_view text) {
    SnmpCounters counters;
    const auto lines = SplitLines(text);
    // Each line is tried as a header with the next one as its values; i + 1 < size keeps the last
    // line from being a header, and an empty text gives an empty map.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const auto names = SplitBlanks(lines[i]);
        const auto values = SplitBlanks(lines[i + 1]);
        // A header such as "Tcp: RtoAlgorithm ..." matches only a next line that starts with the
        // same "Tcp:" and has as many fields; otherwise the loop moves on by one line, so a stray
        // line does not shift the pairing of the lines after it.
        if (names.empty() || values.empty() || names[0] != values[0] || !names[0].ends_with(':') ||
            names.size() != values.size()) {
            continue;
        }
        std::map<std::string, std::uint64_t> group;
        bool valid = true;
        // One value that is no number drops the whole group, so a group is never stored half
        // filled.
        for (std::size_t column = 1; column < names.size() && valid; ++column) {
            const auto value = CounterValue(values[column]);
            valid = value.has_value();
            if (valid) {
                group.emplace(std::string(names[column]), *value);
            }
        }
        if (!valid) {
            continue;
        }
        std::string_view name = names[0];
        // Drops the trailing colon: "Tcp:" is stored as "Tcp", the key the record builders use.
        name.remove_suffix(1);
        // A group repeated in the text replaces its earlier map.
        counters.insert_or_assign(std::string(name), std::move(group));
        ++i;  // the value line is used
    }
    return counters;
}

MibIpStats IpStatsOf(const SnmpCounters& counters) {
    const Group ip(counters, "Ip");
    MibIpStats stats;
    stats.dwForwarding = ip("Forwarding");
    stats.dwDefaultTTL = ip("DefaultTTL");
    stats.dwInReceives = ip("InReceives");
    stats.dwInHdrErrors = ip("InHdrErrors");
    stats.dwInAddrErrors = ip("InAddrErrors");
    stats.dwForwDatagrams = ip("ForwDatagrams");
    stats.dwInUnknownProtos = ip("InUnknownProtos");
    stats.dwInDiscards = ip("InDiscards");
    stats.dwInDelivers = ip("InDelivers");
    stats.dwOutRequests = ip("OutRequests");
    stats.dwOutDiscards = ip("OutDiscards");
    stats.dwOutNoRoutes = ip("OutNoRoutes");
    stats.dwReasmTimeout = ip("ReasmTimeout");
    stats.dwReasmReqds = ip("ReasmReqds");
    stats.dwReasmOks = ip("ReasmOKs");
    stats.dwReasmFails = ip("ReasmFails");
    stats.dwFragOks = ip("FragOKs");
    stats.dwFragFails = ip("FragFails");
    stats.dwFragCreates = ip("FragCreates");
    return stats;
}

MibIcmp IcmpOf(const SnmpCounters& counters) {
    const Group icmp(counters, "Icmp");
    return {IcmpDirection(icmp, "In"), IcmpDirection(icmp, "Out")};
}

MibTcpStats TcpStatsOf(const SnmpCounters& counters) {
    const Group tcp(counters, "Tcp");
    MibTcpStats stats;
    stats.dwRtoAlgorithm = tcp("RtoAlgorithm");
    stats.dwRtoMin = tcp("RtoMin");
    stats.dwRtoMax = tcp("RtoMax");
    stats.dwMaxConn = tcp("MaxConn");
    stats.dwActiveOpens = tcp("ActiveOpens");
    stats.dwPassiveOpens = tcp("PassiveOpens");
    stats.dwAttemptFails = tcp("AttemptFails");
    stats.dwEstabResets = tcp("EstabResets");
    stats.dwCurrEstab = tcp("CurrEstab");
    stats.dwInSegs = tcp("InSegs");
    stats.dwOutSegs = tcp("OutSegs");
    stats.dwRetransSegs = tcp("RetransSegs");
    stats.dwInErrs = tcp("InErrs");
    stats.dwOutRsts = tcp("OutRsts");
    return stats;
}

MibUdpStats UdpStatsOf(const SnmpCounters& counters) {
    const Group udp(counters, "Udp");
    MibUdpStats stats;
    stats.dwInDatagrams = udp("InDatagrams");
    stats.dwNoPorts = udp("NoPorts");
    stats.dwInErrors = udp("InErrors");
    stats.dwOutDatagrams = udp("OutDatagrams");
    return stats;
}

std::uint32_t LinuxNetworkStatistics::Read(SnmpCounters& counters) const {
    std::string text;
    // Any non-zero result of the read is returned as the error, and counters is left as it was.
    if (const int error = ReadProcTextFile(PathUnderRoot(rootDir_, "proc/net/snmp"), text)) {
        return static_cast<std::uint32_t>(error);
    }
    counters = ParseProcNetSnmp(text);
    return 0;
}

std::uint32_t LinuxNetworkStatistics::GetIpStatistics(MibIpStats& stats) {
    // Each getter rereads and reparses the whole file, so two calls can see different counters.
    return ReadRecord(stats, IpStatsOf);
}

std::uint32_t LinuxNetworkStatistics::GetIcmpStatistics(MibIcmp& stats) {
    return ReadRecord(stats, IcmpOf);
}

std::uint32_t LinuxNetworkStatistics::GetTcpStatistics(MibTcpStats& stats) {
    return ReadRecord(stats, TcpStatsOf);
}

std::uint32_t LinuxNetworkStatistics::GetUdpStatistics(MibUdpStats& stats) {
    return ReadRecord(stats, UdpStatsOf);
}

std::optional<Snmp6Counters> LinuxNetworkStatistics::Read6() const {
    std::string text;
    // A missing snmp6, as where IPv6 is off, gives nothing instead of an error code.
    if (ReadProcTextFile(PathUnderRoot(rootDir_, "proc/net/snmp6"), text) != 0) {
        return std::nullopt;
    }
    return ParseProcNetSnmp6(text);
}

bool LinuxNetworkStatistics::GetIpv6Statistics(MibIpStats& stats) {
    // stats is left unchanged when the file cannot be read.
    const std::optional<Snmp6Counters> counters = Read6();
    if (counters) {
        stats = Ip6StatsOf(*counters);
    }
    return counters.has_value();
}

bool LinuxNetworkStatistics::GetIcmpv6Statistics(MibIcmp& stats) {
    const std::optional<Snmp6Counters> counters = Read6();
    if (counters) {
        stats = Icmp6Of(*counters);
    }
    return counters.has_value();
}

bool LinuxNetworkStatistics::GetUdpv6Statistics(MibUdpStats& stats) {
    const std::optional<Snmp6Counters> counters = Read6();
    if (counters) {
        stats = Udp6StatsOf(*counters);
    }
    return counters.has_value();
}

}  // namespace konnexa

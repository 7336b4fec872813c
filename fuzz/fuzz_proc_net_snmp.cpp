// /proc/net/snmp: any text parses without harm into counters and the MIB-II records.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "platform/linux/proc_net_snmp.h"
#include "platform/linux/proc_text_file.h"

using namespace konnexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SnmpCounters counters = ParseProcNetSnmp(text);
    // The file gives each group as a header line followed by a value line, so n groups need at
    // least 2n lines.
    FuzzCheck(counters.size() * 2 <= SplitLines(text).size(), "each group takes two lines");
    // Each ...Of call maps the parsed counters into one MIB record; the checks below test one
    // field of each.
    const MibIpStats ip = IpStatsOf(counters);
    const MibIcmp icmp = IcmpOf(counters);
    const MibTcpStats tcp = TcpStatsOf(counters);
    const MibUdpStats udp = UdpStatsOf(counters);
    // Counters that a text without their group cannot give.
    FuzzCheck(counters.contains("Ip") || ip.dwInReceives == 0, "no Ip group, no Ip counters");
    FuzzCheck(counters.contains("Icmp") || icmp.icmpInStats.dwMsgs == 0,
              "no Icmp group, no Icmp counters");
    FuzzCheck(counters.contains("Tcp") || tcp.dwInSegs == 0, "no Tcp group, no Tcp counters");
    FuzzCheck(counters.contains("Udp") || udp.dwInDatagrams == 0, "no Udp group, no Udp counters");
    return 0;
}

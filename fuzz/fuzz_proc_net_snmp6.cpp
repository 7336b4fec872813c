// /proc/net/snmp6: any text parses without harm into counters and the MIB-II records.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "platform/linux/proc_net_snmp.h"
#include "platform/linux/proc_text_file.h"

using namespace konnexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Snmp6Counters counters = ParseProcNetSnmp6(text);
    FuzzCheck(counters.size() <= SplitLines(text).size(), "each counter takes a line");
    const MibIpStats ip = Ip6StatsOf(counters);
    const MibIcmp icmp = Icmp6Of(counters);
    const MibUdpStats udp = Udp6StatsOf(counters);
    // Counters that a text without their line cannot give.
    FuzzCheck(counters.contains("Ip6InReceives") || ip.dwInReceives == 0,
              "no Ip6InReceives line, no received packets");
    FuzzCheck(counters.contains("Icmp6InMsgs") || icmp.icmpInStats.dwMsgs == 0,
              "no Icmp6InMsgs line, no received messages");
    FuzzCheck(counters.contains("Udp6InDatagrams") || udp.dwInDatagrams == 0,
              "no Udp6InDatagrams line, no received datagrams");
    // Kinds that ICMPv6 does not have are never counted.
    FuzzCheck(icmp.icmpInStats.dwSrcQuenchs == 0 && icmp.icmpOutStats.dwTimestamps == 0 &&
                  icmp.icmpInStats.dwAddrMasks == 0,
              "no IPv4-only ICMP kinds");
    return 0;
}

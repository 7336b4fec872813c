// /proc/net/dev, /proc/net/arp and /proc/net/route: any text parses without harm, one entry at
// most per line, hardware addresses of at most eight bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "platform/linux/proc_net_tables.h"
#include "platform/linux/proc_text_file.h"

using namespace konnexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // All three parsers read the same text, so one line count bounds each of them.
    const std::size_t lineCount = SplitLines(text).size();

    const auto adapters = ParseProcNetDev(text);
    FuzzCheck(adapters.size() <= lineCount, "at most one adapter per line");
    for (const NetDevLine& adapter : adapters) {
        FuzzCheck(!adapter.name.empty(), "an adapter has a name");
    }

    const auto entries = ParseProcNetArp(text);
    FuzzCheck(entries.size() <= lineCount, "at most one ARP entry per line");
    for (const ArpLine& entry : entries) {
        // The stated length must not exceed the array, or readers would index past it.
        FuzzCheck(entry.hwAddressLength <= entry.hwAddress.size(), "ARP address fits its bytes");
    }

    const auto routes = ParseProcNetRoute(text);
    FuzzCheck(routes.size() <= lineCount, "at most one route per line");

    std::array<std::uint8_t, 8> bytes{};
    // 99 can never be a valid length, so the check shows that the parser writes the length on
    // every path.
    std::uint32_t length = 99;
    const bool parsed = ParseHardwareAddress(text, bytes, length);
    // After parsing, the length is at most 8, and it is 0 whenever parsing fails.
    FuzzCheck(length <= bytes.size() && (parsed || length == 0), "hardware address length");
    return 0;
}

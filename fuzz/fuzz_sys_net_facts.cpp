// The files of /sys/class/net/<adapter>/: any content gives sane facts.
//
// Input: the texts of the files ifindex, type, mtu, flags, speed, address, addr_len, operstate
// and statistics/rx_nohandler in this order, separated by a zero byte; a text of the one byte
// 0x01 stands for a file that cannot be read, and so do the files after the last text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/linux/proc_net_tables.h"

using namespace konnexa;

namespace {

constexpr std::array<const char*, 9> kFiles = {
    "ifindex",  "type",      "mtu",
    "flags",    "speed",     "address",
    "addr_len", "operstate", "statistics/rx_nohandler",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string, std::less<>> files;
    for (const char* file : kFiles) {
        if (input.empty()) {
            break;
        }
        const std::size_t end = std::min(input.find('\0'), input.size());
        const std::string_view text = input.substr(0, end);
        if (text != "\x01") {
            files.emplace(file, text);
        }
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    const SysNetFacts facts =
        ParseSysNetFacts([&files](const char* file) -> std::optional<std::string> {
            const auto found = files.find(file);
            return found == files.end() ? std::nullopt : std::optional(found->second);
        });
    FuzzCheck(facts.present || (facts.index == 0 && facts.mtu == 0 && facts.operState.empty()),
              "an adapter without ifindex tells nothing");
    FuzzCheck(facts.addressLength <= facts.address.size(), "the address fits its bytes");
    FuzzCheck(facts.speedMbits >= -1 || files.contains("speed"), "an unknown speed is -1");
    const std::uint32_t status = OperStatusOf(facts.operState, (facts.flags & 1u) != 0);
    FuzzCheck(status >= 1 && status <= 7, "an operational status of the MIB");
    IfTypeOfArpHardware(facts.arpHardwareType);
    return 0;
}

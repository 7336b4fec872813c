// Answers of an RTM_GETADDR dump (RTM_NEWADDR messages, NLMSG_DONE, NLMSG_ERROR): any bytes give
// IPv4 address rows with sane masks, or an end, or a failure with a positive errno.
//
// Input: one received datagram.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "platform/linux/netlink_addresses.h"

using namespace konnexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<MibIpAddrRow> rows;
    int error = 0;
    const AddressDumpState state =
        ParseAddressDatagram(std::as_bytes(std::span(data, size)), rows, error);
    if (state == AddressDumpState::Failed) {
        FuzzCheck(error > 0 && error <= 4095, "a failure carries a positive errno");
    } else {
        FuzzCheck(error == 0, "only a failure sets the error");
    }
    for (const MibIpAddrRow& row : rows) {
        bool isMask = false;
        for (std::uint32_t prefix = 0; prefix <= 32 && !isMask; ++prefix) {
            isMask = row.dwMask == MaskOfPrefix(prefix);
        }
        FuzzCheck(isMask, "a mask is a prefix");
        FuzzCheck(row.dwBCastAddr <= 1, "the broadcast field is 0 or 1");
    }
    return 0;
}

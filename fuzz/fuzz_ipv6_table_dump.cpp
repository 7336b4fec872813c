// Answers of the IPv6 neighbour, address and route dumps (RTM_NEWNEIGH, RTM_NEWADDR,
// RTM_NEWROUTE messages, NLMSG_DONE, NLMSG_ERROR): any bytes give rows with sane prefix
// lengths and states, or an end, or a failure with a positive errno.
//
// Input: one byte choosing the dump (its value modulo 3: neighbours, addresses, routes), then
// one received datagram.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "platform/linux/netlink_ipv6_tables.h"

using namespace konnexa;

namespace {

void CheckState(AddressDumpState state, int error) {
    if (state == AddressDumpState::Failed) {
        FuzzCheck(error > 0 && error <= 4095, "a failure carries a positive errno");
    } else {
        FuzzCheck(error == 0, "only a failure sets the error");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto datagram = std::as_bytes(std::span(data + 1, size - 1));
    int error = 0;
    switch (data[0] % 3) {
        case 0: {
            std::vector<MibIpNetRow2> rows;
            CheckState(ParseNeighbourDatagram(datagram, rows, error), error);
            for (const MibIpNetRow2& row : rows) {
                FuzzCheck(row.State <= kNeighborPermanent, "a state of the platform's numbering");
                FuzzCheck(row.PhysicalAddressLength == 0 || (row.State != kNeighborIncomplete &&
                                                             row.State != kNeighborUnreachable),
                          "an unresolved entry has no link-layer address");
            }
            break;
        }
        case 1: {
            std::vector<MibUnicastIpAddressRow> rows;
            CheckState(ParseIpv6AddressDatagram(datagram, rows, error), error);
            for (const MibUnicastIpAddressRow& row : rows) {
                FuzzCheck(row.OnLinkPrefixLength <= 128, "a prefix length of at most 128");
            }
            break;
        }
        default: {
            std::vector<MibIpForwardRow2> rows;
            CheckState(ParseIpv6RouteDatagram(datagram, rows, error), error);
            for (const MibIpForwardRow2& row : rows) {
                FuzzCheck(row.PrefixLength <= 128, "a prefix length of at most 128");
            }
            break;
        }
    }
    return 0;
}

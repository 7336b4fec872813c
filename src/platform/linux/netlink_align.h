#pragma once

#include <linux/netlink.h>

#include <cstddef>

namespace konnexa {

// The length a netlink message takes in its datagram: messages start on four-byte boundaries.
constexpr std::size_t NetlinkAlign(std::size_t length) {
    return (length + NLMSG_ALIGNTO - 1) & ~std::size_t{NLMSG_ALIGNTO - 1};
}

}  // namespace konnexa

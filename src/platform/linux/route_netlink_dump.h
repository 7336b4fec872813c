#pragma once

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>

#include "platform/linux/netlink_addresses.h"
#include "platform/linux/netlink_align.h"
#include "platform/linux/netlink_error.h"

namespace konnexa {

// The messages and attributes of route netlink dumps, read without trusting a length.

constexpr std::size_t AttributeAlign(std::size_t length) {
    return (length + RTA_ALIGNTO - 1) & ~std::size_t{RTA_ALIGNTO - 1};
}

// Hands each message of one received datagram to onMessage(type, payload) until NLMSG_DONE
// (Done) or NLMSG_ERROR (Failed with the kernel's errno; an acknowledgement is Done). A message
// that runs past the datagram fails with EBADMSG.
template <typename OnMessage>
AddressDumpState WalkDumpDatagram(std::span<const std::byte> datagram, int& error,
                                  OnMessage onMessage) {
    std::size_t offset = 0;
    while (offset + sizeof(nlmsghdr) <= datagram.size()) {
        nlmsghdr header{};
        std::memcpy(&header, datagram.data() + offset, sizeof header);
        if (header.nlmsg_len < sizeof header || header.nlmsg_len > datagram.size() - offset) {
            error = EBADMSG;
            return AddressDumpState::Failed;
        }
        const auto payload =
            datagram.subspan(offset + sizeof header, header.nlmsg_len - sizeof header);
        if (header.nlmsg_type == NLMSG_DONE) {
            return AddressDumpState::Done;
        }
        if (header.nlmsg_type == NLMSG_ERROR) {
            nlmsgerr failure{};
            if (payload.size() < sizeof failure) {
                error = EBADMSG;
                return AddressDumpState::Failed;
            }
            std::memcpy(&failure, payload.data(), sizeof failure);
            if (failure.error == 0) {
                return AddressDumpState::Done;  // an acknowledgement
            }
            error = NetlinkErrno(failure.error);
            return AddressDumpState::Failed;
        }
        onMessage(header.nlmsg_type, payload);
        offset += NetlinkAlign(header.nlmsg_len);
    }
    return AddressDumpState::More;
}

// Hands each attribute of a run of attributes to onAttribute(type, data); stops at one that
// is too short or runs past the end.
template <typename OnAttribute>
void ForEachAttribute(std::span<const std::byte> attributes, OnAttribute onAttribute) {
    std::size_t offset = 0;
    while (offset + sizeof(rtattr) <= attributes.size()) {
        rtattr attribute{};
        std::memcpy(&attribute, attributes.data() + offset, sizeof attribute);
        if (attribute.rta_len < sizeof attribute ||
            attribute.rta_len > attributes.size() - offset) {
            return;
        }
        onAttribute(attribute.rta_type, attributes.subspan(offset + sizeof attribute,
                                                           attribute.rta_len - sizeof attribute));
        offset += AttributeAlign(attribute.rta_len);
    }
}

// The attributes after a message's fixed header of headerSize bytes; empty when the message is
// shorter.
inline std::span<const std::byte> AttributesAfter(std::span<const std::byte> payload,
                                                  std::size_t headerSize) {
    const std::size_t start = NetlinkAlign(headerSize);
    return payload.size() > start ? payload.subspan(start) : std::span<const std::byte>{};
}

// Runs one dump request of the given type for one family (the fixed header after the netlink
// header is bodySize zero bytes with the family first) and hands each received datagram to
// onDatagram(datagram, error), which answers as a datagram parser does. 0 or an errno.
int RunRouteDump(
    std::uint16_t type, std::uint8_t family, std::size_t bodySize,
    const std::function<AddressDumpState(std::span<const std::byte>, int&)>& onDatagram);

}  // namespace konnexa

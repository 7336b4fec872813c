/*
 * Builds netlink datagrams in memory, laid out the way the kernel answers a dump, for feeding to
 * parsers in tests. AttributeBytes packs each route attribute as an rtattr header plus payload,
 * padded to RTA_SPACE. Datagram::Add puts a fixed header, padded to NLMSG_ALIGN, in front of those
 * attributes and passes the whole to Message. Message appends an nlmsghdr and the payload, padded
 * to NLMSG_SPACE. Done and Error append the messages that end a dump, and Raw hands out the buffer
 * so tests can cut or spoil it. Sequence number, flags and port id stay zero in every message.
 */
#pragma once

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace konnexa::testing {

// A message's route attributes: their types and payloads, in order.
using Attributes = std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>>;

inline std::vector<std::uint8_t> AttributeBytes(const Attributes& attributes) {
    std::vector<std::uint8_t> bytes;
    for (const auto& [type, data] : attributes) {
        rtattr attribute{};
        attribute.rta_type = type;
        // rta_len counts header and data without padding, while RTA_SPACE adds padding to a 4-byte
        // boundary: a 5-byte payload gives rta_len 9 and takes 12 bytes.
        attribute.rta_len = static_cast<unsigned short>(RTA_LENGTH(data.size()));
        const std::size_t at = bytes.size();
        // resize fills with zeros, so the padding after each payload is zero bytes.
        bytes.resize(at + RTA_SPACE(data.size()));
        std::memcpy(bytes.data() + at, &attribute, sizeof attribute);
        std::memcpy(bytes.data() + at + RTA_LENGTH(0), data.data(), data.size());
    }
    return bytes;
}

// A netlink datagram put together message by message, as the kernel answers a dump.
class Datagram {
public:
    // A message of a fixed header (ndmsg, ifaddrmsg, rtmsg …) followed by its attributes.
    template <typename Header>
    void Add(std::uint16_t type, const Header& header, const Attributes& attributes) {
        // The fixed header is padded to the netlink alignment before the attributes start, just as
        // the parsers skip over it.
        std::vector<std::uint8_t> payload(NLMSG_ALIGN(sizeof header));
        std::memcpy(payload.data(), &header, sizeof header);
        const std::vector<std::uint8_t> tail = AttributeBytes(attributes);
        payload.insert(payload.end(), tail.begin(), tail.end());
        Message(type, payload);
    }

    void Message(std::uint16_t type, const std::vector<std::uint8_t>& payload) {
        nlmsghdr header{};
        header.nlmsg_type = type;
        // nlmsg_len is the 16-byte header plus the payload, without padding: a 4-byte payload
        // gives 20, and NLMSG_SPACE rounds the room taken up to a multiple of 4.
        header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(payload.size()));
        const std::size_t at = bytes_.size();
        bytes_.resize(at + NLMSG_SPACE(payload.size()));
        std::memcpy(bytes_.data() + at, &header, sizeof header);
        std::memcpy(bytes_.data() + at + NLMSG_HDRLEN, payload.data(), payload.size());
    }

    // Four zero bytes act as the int status after the header, so a reader sees a dump that ended
    // well.
    void Done() { Message(NLMSG_DONE, std::vector<std::uint8_t>(4, 0)); }

    void Error(int error) {
        nlmsgerr failure{};
        // The kernel puts a negative errno in the error field, so the positive code given here is
        // negated.
        failure.error = -error;
        std::vector<std::uint8_t> payload(sizeof failure);
        std::memcpy(payload.data(), &failure, sizeof failure);
        Message(NLMSG_ERROR, payload);
    }

    std::span<const std::byte> Bytes() const { return std::as_bytes(std::span(bytes_)); }
    std::vector<std::uint8_t>& Raw() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace konnexa::testing

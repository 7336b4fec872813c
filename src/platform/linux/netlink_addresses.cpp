#include "platform/linux/netlink_addresses.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/endpoint_rows.h"
#include "platform/linux/netlink_error.h"
#include "platform/linux/owned_fd.h"

namespace konnexa {

namespace {

constexpr std::size_t Align(std::size_t length) {
    return (length + NLMSG_ALIGNTO - 1) & ~std::size_t{NLMSG_ALIGNTO - 1};
}

constexpr std::size_t AlignAttribute(std::size_t length) {
    return (length + RTA_ALIGNTO - 1) & ~std::size_t{RTA_ALIGNTO - 1};
}

// Reads the attributes of one RTM_NEWADDR message into a row; false when it is no IPv4 address.
bool ParseAddressMessage(std::span<const std::byte> payload, MibIpAddrRow& row) {
    ifaddrmsg info{};
    if (payload.size() < sizeof info) {
        return false;
    }
    std::memcpy(&info, payload.data(), sizeof info);
    if (info.ifa_family != AF_INET) {
        return false;
    }
    std::uint32_t local = 0;
    std::uint32_t address = 0;
    std::uint32_t broadcast = 0;
    bool hasLocal = false;
    bool hasAddress = false;
    bool hasBroadcast = false;
    std::size_t offset = Align(sizeof info);
    while (offset + sizeof(rtattr) <= payload.size()) {
        rtattr attribute{};
        std::memcpy(&attribute, payload.data() + offset, sizeof attribute);
        if (attribute.rta_len < sizeof attribute || offset + attribute.rta_len > payload.size()) {
            break;
        }
        const std::size_t dataLength = attribute.rta_len - sizeof attribute;
        const std::byte* data = payload.data() + offset + sizeof attribute;
        if (dataLength >= 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, data, 4);
            switch (attribute.rta_type) {
                case IFA_LOCAL:
                    local = value;
                    hasLocal = true;
                    break;
                case IFA_ADDRESS:
                    address = value;
                    hasAddress = true;
                    break;
                case IFA_BROADCAST:
                    broadcast = value;
                    hasBroadcast = true;
                    break;
                default:
                    break;
            }
        }
        offset += AlignAttribute(attribute.rta_len);
    }
    if (!hasLocal && !hasAddress) {
        return false;
    }
    // On a point-to-point link IFA_ADDRESS is the peer; the own address is IFA_LOCAL.
    row.dwAddr = hasLocal ? local : address;
    row.dwIndex = info.ifa_index;
    row.dwMask = MaskOfPrefix(info.ifa_prefixlen);
    const std::uint32_t hostBits = ~row.dwMask;
    row.dwBCastAddr = hasBroadcast && hostBits != 0 && (broadcast & hostBits) == hostBits ? 1 : 0;
    row.dwReasmSize = 65535;
    return true;
}

}  // namespace

std::uint32_t MaskOfPrefix(std::uint32_t prefixLength) {
    const std::uint32_t bits = std::min<std::uint32_t>(prefixLength, 32);
    const std::uint32_t hostOrder = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return htonl(hostOrder);
}

AddressDumpState ParseAddressDatagram(std::span<const std::byte> datagram,
                                      std::vector<MibIpAddrRow>& rows, int& error) {
    std::size_t offset = 0;
    while (offset + sizeof(nlmsghdr) <= datagram.size()) {
        nlmsghdr header{};
        std::memcpy(&header, datagram.data() + offset, sizeof header);
        if (header.nlmsg_len < sizeof header || offset + header.nlmsg_len > datagram.size()) {
            error = EBADMSG;
            return AddressDumpState::Failed;
        }
        const auto payload =
            datagram.subspan(offset + sizeof header, header.nlmsg_len - sizeof header);
        switch (header.nlmsg_type) {
            case NLMSG_DONE:
                return AddressDumpState::Done;
            case NLMSG_ERROR: {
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
            case RTM_NEWADDR: {
                MibIpAddrRow row;
                if (ParseAddressMessage(payload, row)) {
                    rows.push_back(row);
                }
                break;
            }
            default:
                break;
        }
        offset += Align(header.nlmsg_len);
    }
    return AddressDumpState::More;
}

int ReadIpv4Addresses(std::vector<MibIpAddrRow>& rows) {
    rows.clear();
    const OwnedFd socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!socket.Valid()) {
        return errno;
    }
    struct {
        nlmsghdr header;
        ifaddrmsg body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETADDR;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.ifa_family = AF_INET;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    for (;;) {
        const ssize_t sent = ::sendto(socket.Get(), &request, sizeof request, 0,
                                      reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
        if (sent >= 0) {
            break;
        }
        if (errno != EINTR) {
            return errno;
        }
    }

    std::vector<std::byte> buffer(64 * 1024);  // larger than any dump datagram
    for (;;) {
        const ssize_t received = ::recv(socket.Get(), buffer.data(), buffer.size(), 0);
        if (received < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int failure = errno;
            rows.clear();
            return failure;
        }
        if (received == 0) {
            rows.clear();
            return EBADMSG;
        }
        int error = 0;
        const auto state = ParseAddressDatagram(
            std::span(buffer.data(), static_cast<std::size_t>(received)), rows, error);
        if (state == AddressDumpState::Failed) {
            rows.clear();
            return error;
        }
        if (state == AddressDumpState::Done) {
            break;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const MibIpAddrRow& a, const MibIpAddrRow& b) {
        return AddressOrderValue(a.dwAddr) < AddressOrderValue(b.dwAddr);
    });
    return 0;
}

}  // namespace konnexa

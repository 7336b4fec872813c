#include <gtest/gtest.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/linux/netlink_addresses.h"
#include "platform/linux/sock_diag_socket.h"

namespace konnexa {
namespace {

constexpr std::uint32_t kSequence = 7;

// One netlink message of the given type and sequence number whose payload starts with code.
std::vector<std::byte> MessageWithCode(std::uint16_t type, int code,
                                       std::size_t payloadSize = sizeof(nlmsgerr)) {
    std::vector<std::byte> bytes(NLMSG_SPACE(payloadSize));
    nlmsghdr header{};
    header.nlmsg_type = type;
    header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(payloadSize));
    header.nlmsg_seq = kSequence;
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + NLMSG_HDRLEN, &code, sizeof code);
    return bytes;
}

// Error codes as the kernel sends them (negative errno), as a broken or hostile sender might,
// and the errno the readers make of them.
struct CodeCase {
    int code;
    int error;
};
constexpr CodeCase kErrorCodes[] = {
    {-EPERM, EPERM},    {-ENOENT, ENOENT}, {-4095, 4095},      {EACCES, EACCES},
    {INT_MIN, EBADMSG}, {-4096, EBADMSG},  {INT_MAX, EBADMSG}, {4096, EBADMSG},
};

TEST(NetlinkErrorCodes, AnAddressDumpErrorIsAlwaysAPositiveErrno) {
    for (const auto& c : kErrorCodes) {
        const auto datagram = MessageWithCode(NLMSG_ERROR, c.code);
        std::vector<MibIpAddrRow> rows;
        int error = 0;
        EXPECT_EQ(ParseAddressDatagram(datagram, rows, error), AddressDumpState::Failed)
            << "code " << c.code;
        EXPECT_EQ(error, c.error) << "code " << c.code;
    }
    const auto acknowledged = MessageWithCode(NLMSG_ERROR, 0);
    std::vector<MibIpAddrRow> rows;
    int error = 0;
    EXPECT_EQ(ParseAddressDatagram(acknowledged, rows, error), AddressDumpState::Done);
}

TEST(NetlinkErrorCodes, ASocketDiagnosticsErrorIsAlwaysAPositiveErrno) {
    for (const auto& c : kErrorCodes) {
        const auto datagram = MessageWithCode(NLMSG_ERROR, c.code);
        std::size_t offset = 0;
        const SockDiagMessage message = DecodeSockDiagMessage(datagram, offset, kSequence);
        EXPECT_TRUE(message.ended) << "code " << c.code;
        EXPECT_FALSE(message.malformed) << "code " << c.code;
        EXPECT_EQ(message.error, c.error) << "code " << c.code;
        EXPECT_EQ(offset, datagram.size());
    }
    std::size_t offset = 0;
    const auto acknowledged = MessageWithCode(NLMSG_ERROR, 0);
    EXPECT_EQ(DecodeSockDiagMessage(acknowledged, offset, kSequence).error, 0);
}

TEST(NetlinkErrorCodes, TheStatusAtTheEndOfADumpIsAlwaysAPositiveErrno) {
    // A dump that ends with a negative status failed; a positive or zero one ended well.
    const CodeCase cases[] = {
        {0, 0}, {-EINTR, EINTR}, {INT_MIN, EBADMSG}, {-4096, EBADMSG}, {5, 0}, {INT_MAX, 0},
    };
    for (const auto& c : cases) {
        const auto datagram = MessageWithCode(NLMSG_DONE, c.code, sizeof(int));
        std::size_t offset = 0;
        const SockDiagMessage message = DecodeSockDiagMessage(datagram, offset, kSequence);
        EXPECT_TRUE(message.ended) << "status " << c.code;
        EXPECT_EQ(message.error, c.error) << "status " << c.code;
    }
}

TEST(SockDiagMessages, AnswersToOtherRequestsAndBrokenMessages) {
    // A late answer to an earlier request passes over without ending the read.
    const auto late = MessageWithCode(NLMSG_ERROR, -EPERM);
    std::size_t offset = 0;
    SockDiagMessage message = DecodeSockDiagMessage(late, offset, kSequence + 1);
    EXPECT_FALSE(message.ended);
    EXPECT_FALSE(message.malformed);
    EXPECT_EQ(offset, late.size());

    // An error message too short to hold its code, and a header that claims more than is there.
    auto shortError = MessageWithCode(NLMSG_ERROR, 0, 2);
    offset = 0;
    EXPECT_TRUE(DecodeSockDiagMessage(shortError, offset, kSequence).malformed);
    auto cut = MessageWithCode(NLMSG_ERROR, -EPERM);
    cut.resize(cut.size() - 4);
    offset = 0;
    EXPECT_TRUE(DecodeSockDiagMessage(cut, offset, kSequence).malformed);

    // A socket record is handed out only when it is whole.
    for (const std::size_t size : {sizeof(inet_diag_msg), sizeof(inet_diag_msg) - 1}) {
        const auto record = MessageWithCode(SOCK_DIAG_BY_FAMILY, 0, size);
        offset = 0;
        message = DecodeSockDiagMessage(record, offset, kSequence);
        EXPECT_EQ(message.diag != nullptr, size == sizeof(inet_diag_msg)) << size;
        EXPECT_FALSE(message.ended);
        EXPECT_EQ(offset, record.size());
    }
}

}  // namespace
}  // namespace konnexa

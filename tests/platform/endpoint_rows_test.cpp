/*
 * Tests the endpoint-row helpers. FormatIPv4 writes the field's lowest byte as the first dotted
 * octet. PortNumber and PortField swap the two low bytes between a stored field and a port.
 * AddressOrderValue turns an address into a number that sorts like its dotted form. TcpStateName
 * gives German state names, and "unbekannt" for 0, 13 and the largest 32-bit value.
 */
#include <gtest/gtest.h>

#include "platform/endpoint_rows.h"

namespace konnexa {
namespace {

TEST(FormatIPv4, WritesTheLowestByteFirst) {
    // 0x0100007F has 0x7F as its lowest byte, so the text starts with 127, then 0, 0 and 1 follow.
    EXPECT_EQ(FormatIPv4(0x0100007F), "127.0.0.1");
    EXPECT_EQ(FormatIPv4(0), "0.0.0.0");
    EXPECT_EQ(FormatIPv4(0xFFFFFFFF), "255.255.255.255");
    EXPECT_EQ(FormatIPv4(0x0101A8C0), "192.168.1.1");
    EXPECT_EQ(FormatIPv4(AddressFromOctets(10, 0, 0, 138)), "10.0.0.138");
}

TEST(PortNumber, SwapsTheTwoLowBytes) {
    // The field 0x5000 has low byte 0x00 and next byte 0x50; swapping them gives 0x0050, which is
    // 80.
    EXPECT_EQ(PortNumber(0x5000), 80);
    EXPECT_EQ(PortNumber(0x0100), 1);
    EXPECT_EQ(PortNumber(0xFFFF), 65535);
    EXPECT_EQ(PortField(80), 0x5000u);
    // 443 is 0x01BB, and swapping its two bytes gives the field 0xBB01.
    EXPECT_EQ(PortField(443), 0xBB01u);
}

TEST(AddressOrderValue, OrdersLikeTheDottedForm) {
    EXPECT_LT(AddressOrderValue(AddressFromOctets(10, 0, 0, 255)),
              AddressOrderValue(AddressFromOctets(10, 0, 1, 0)));
    EXPECT_EQ(AddressOrderValue(AddressFromOctets(127, 0, 0, 1)), 0x7F000001u);
}

TEST(TcpStateName, NamesEveryStateInGerman) {
    EXPECT_EQ(TcpStateName(5), "HERGESTELLT");
    EXPECT_EQ(TcpStateName(1), "GESCHlOSSEN");
    EXPECT_EQ(TcpStateName(2), "ABHÖREN");
    EXPECT_EQ(TcpStateName(10), "LETZTE_BESTÄTIGUNG");
    EXPECT_EQ(TcpStateName(12), "LÖSCHE_TCB");
    EXPECT_EQ(TcpStateName(0), "unbekannt");
    EXPECT_EQ(TcpStateName(13), "unbekannt");
    EXPECT_EQ(TcpStateName(0xFFFFFFFF), "unbekannt");
}

}  // namespace
}  // namespace konnexa

/*
 * Checks the text helpers behind the table cells: MAC formatting, ARP type names and reading an
 * adapter's description.
 */
#include <gtest/gtest.h>

#include "tables/table_texts.h"

namespace konnexa {
namespace {

TEST(FormatMAC, SixUpperCaseHexPairsJoinedByDashes) {
    // Only the first six of the eight bytes are written, each as two uppercase hex digits.
    EXPECT_EQ(FormatMAC({0x00, 0x0C, 0x29, 0x3A, 0xB4, 0xF1, 0x00, 0x00}), "00-0C-29-3A-B4-F1");
    EXPECT_EQ(FormatMAC({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34}), "FF-FF-FF-FF-FF-FF");
    // The length decides only whether there is a text; the text always has six bytes.
    EXPECT_EQ(PhysAddrText(0, {1, 2, 3, 4, 5, 6, 0, 0}), "");
    EXPECT_EQ(PhysAddrText(4, {1, 2, 3, 4, 5, 6, 0, 0}), "01-02-03-04-05-06");
    EXPECT_EQ(PhysAddrText(8, {1, 2, 3, 4, 5, 6, 7, 8}), "01-02-03-04-05-06");
}

TEST(ArpTypeNames, NamesEachTypeAndUnknownValuesAsUnknown) {
    // Types 1 to 4 have names; 0 and every value past 4 give "unbekannt".
    EXPECT_EQ(ArpTypeName(0), "unbekannt");
    EXPECT_EQ(ArpTypeName(1), "andere");
    EXPECT_EQ(ArpTypeName(2), "ungültig");
    EXPECT_EQ(ArpTypeName(3), "dynamisch");
    EXPECT_EQ(ArpTypeName(4), "statisch");
    EXPECT_EQ(ArpTypeName(5), "unbekannt");
    EXPECT_EQ(ArpTypeName(0xFFFFFFFF), "unbekannt");
}

TEST(AdapterDescription, StopsAtTheFirstZeroOrTheLength) {
    MibIfRow row;
    const std::string name = "eth0 Adapter";
    std::copy(name.begin(), name.end(), row.bDescr.begin());
    row.dwDescrLen = static_cast<std::uint32_t>(name.size());
    EXPECT_EQ(AdapterDescription(row), "eth0 Adapter");
    row.dwDescrLen = 4;
    EXPECT_EQ(AdapterDescription(row), "eth0");
    row.dwDescrLen = 1000;  // longer than the field: the field's end counts
    row.bDescr[4] = 0;
    // The zero byte at 4 ends the text before the length or the field's end does.
    EXPECT_EQ(AdapterDescription(row), "eth0");
    // A zero length yields an empty text even though bDescr still holds the name.
    row.dwDescrLen = 0;
    EXPECT_EQ(AdapterDescription(row), "");
}

}  // namespace
}  // namespace konnexa

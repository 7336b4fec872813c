/*
 * Turns fields of platform table rows into the texts the table pages show: physical addresses, ARP
 * type names, prefix lengths and adapter descriptions.
 */
#include "tables/table_texts.h"

#include <algorithm>
#include <cstdio>

namespace konnexa {

std::string FormatMAC(const std::array<std::uint8_t, 8>& physAddr) {
    // Seventeen characters for six two-digit pairs and five dashes, plus the terminating zero.
    char text[18];
    std::snprintf(text, sizeof text, "%2.2X-%2.2X-%2.2X-%2.2X-%2.2X-%2.2X", physAddr[0],
                  physAddr[1], physAddr[2], physAddr[3], physAddr[4], physAddr[5]);
    return text;
}

std::string PhysAddrText(std::uint32_t physAddrLen, const std::array<std::uint8_t, 8>& physAddr) {
    return physAddrLen != 0 ? FormatMAC(physAddr) : std::string();
}

std::string_view ArpTypeName(std::uint32_t type) {
    // Values past the end of ArpTypeNames fall back to entry 0, so no lookup goes out of range.
    return type < ArpTypeNames.size() ? ArpTypeNames[type] : ArpTypeNames[0];
}

std::uint32_t ArpTypeOfNeighborState(std::uint32_t state) {
    switch (state) {
        case kNeighborPermanent:
            return kArpTypeStatic;
        case kNeighborReachable:
        case kNeighborStale:
        case kNeighborDelay:
        case kNeighborProbe:
            return kArpTypeDynamic;
        case kNeighborUnreachable:
        case kNeighborIncomplete:
            return kArpTypeInvalid;
        default:
            return kArpTypeOther;
    }
}

std::string PrefixLengthText(std::uint32_t prefixLength) {
    return "/" + std::to_string(prefixLength);
}

std::string AdapterDescription(const MibIfRow& row) {
    // A dwDescrLen larger than the field is cut to the field's size, so the search stays inside
    // bDescr. Without a zero byte, the text ends at that limit.
    const std::size_t limit = std::min<std::size_t>(row.dwDescrLen, row.bDescr.size());
    const auto end = std::find(row.bDescr.begin(), row.bDescr.begin() + limit, std::uint8_t{0});
    return {row.bDescr.begin(), end};
}

}  // namespace konnexa

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/network_table_rows.h"
#include "texts/tables.h"

namespace konnexa {

// A physical address as six pairs of upper-case hexadecimal digits joined by "-": the first six
// bytes of the field, whatever the address's length ("00-0C-29-3A-B4-F1").
std::string FormatMAC(const std::array<std::uint8_t, 8>& physAddr);

// The MAC column of a row: empty when the row has no physical address.
std::string PhysAddrText(std::uint32_t physAddrLen, const std::array<std::uint8_t, 8>& physAddr);

// German names of the ARP entry types, indexed by type value.
using texts::ArpTypeNames;

// The name of an ARP type; values the platform does not define read as entry 0, "unbekannt".
std::string_view ArpTypeName(std::uint32_t type);

// The ARP type that an IPv6 neighbour's state shows as: permanent ones are static, those with a
// known link-layer address dynamic, unreachable and incomplete ones invalid, others other.
std::uint32_t ArpTypeOfNeighborState(std::uint32_t state);

// The mask column of an IPv6 row: its prefix length after a slash, "/64".
std::string PrefixLengthText(std::uint32_t prefixLength);

// An adapter's description: the bytes of bDescr up to the first zero byte, at most dwDescrLen.
std::string AdapterDescription(const MibIfRow& row);

}  // namespace konnexa

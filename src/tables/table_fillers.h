#pragma once

#include <cstddef>
#include <cstdint>

#include "monitor/report_list.h"
#include "platform/ipv6_address.h"
#include "platform/network_tables.h"

namespace konnexa {

// What identifies a row of a table page from one fill to the next. IPv4 keys hold their
// addresses in the first four bytes; IPv6 keys hold all sixteen, and the fields their family
// needs besides (the zone of a link-local address, a route's prefix length and interface).
struct TableRowKey {
    std::uint8_t family = 4;  // 4 or 6
    Ipv6Bytes first{};
    Ipv6Bytes second{};
    std::uint32_t interfaceIndex = 0;
    std::uint32_t prefixLength = 0;

    friend bool operator==(const TableRowKey&, const TableRowKey&) = default;
};

struct TableRowKeyHash {
    std::size_t operator()(const TableRowKey& key) const;
};

// The record of a row of a table page: its key and what the row was made from.
class TableRowRecord : public ReportRecord {
public:
    explicit TableRowRecord(const TableRowKey& rowKey) : key(rowKey) {}
    bool Ipv6() const { return key.family == 6; }
    TableRowKey key;
};

// A copy of the platform row a row was made from (for an IPv4 route, taken after its interface
// index became the interface's first address).
template <typename Row>
class TableRowCopy final : public TableRowRecord {
public:
    TableRowCopy(const Row& copied, const TableRowKey& rowKey)
        : TableRowRecord(rowKey), row(copied) {}
    Row row;
};

// The fillers of the four table pages. Each reads its table and keeps the list in step with
// it: rows whose key is still in the table stay (the address list updates its mask column, the
// route list its metric column), rows of new keys are appended at the end, rows whose key has
// gone are deleted. A list that was empty is filled with every table row. A failed read raises
// PlatformError before any row has changed. With showIpv6 the ARP, address and route lists
// also hold the IPv6 rows, after the IPv4 ones of the same read; without it they hold none.

// Adapters, keyed by index: name, MAC address, speed (the full link speed), number.
void FillNicTable(ReportList& list, NetworkTableSource& source);
// ARP cache and IPv6 neighbours, keyed by address (with zone): address, link-layer address,
// type, interface.
void FillArpTable(ReportList& list, NetworkTableSource& source, bool showIpv6 = false);
// Addresses, keyed by address (with zone): address, mask or prefix length (updated),
// interface.
void FillAddressTable(ReportList& list, NetworkTableSource& source, bool showIpv6 = false);
// Routes, IPv4 ones keyed by destination and gateway, IPv6 ones by prefix, gateway and
// interface: destination, mask or prefix length, gateway, the interface's first address of the
// route's family (its index where it has none), metric (updated). IPv4 routes with an empty
// IPv4 address table leave the list as it is.
void FillRouteTable(ReportList& list, NetworkTableSource& source, bool showIpv6 = false);

// Deletes the IPv6 rows of a table page.
void DeleteIpv6TableRows(ReportList& list);

}  // namespace konnexa

#pragma once

#include "monitor/report_list.h"
#include "platform/network_tables.h"

namespace konnexa {

// The record of a row of a table page: a copy of the platform row it was made from (for a
// route, taken after its interface index became the interface's first address).
template <typename Row>
class TableRowCopy final : public ReportRecord {
public:
    explicit TableRowCopy(const Row& copied) : row(copied) {}
    Row row;
};

// The fillers of the four table pages. Each reads its table and keeps the list in step with
// it: rows whose key is still in the table stay (the address list updates its mask column, the
// route list its metric column), rows of new keys are appended at the end, rows whose key has
// gone are deleted. A list that was empty is filled with every table row. A failed read raises
// PlatformError before any row has changed.

// Adapters, keyed by index: name, MAC address, speed, number.
void FillNicTable(ReportList& list, NetworkTableSource& source);
// ARP cache, keyed by address: address, MAC address, type, interface.
void FillArpTable(ReportList& list, NetworkTableSource& source);
// IPv4 addresses, keyed by address: address, mask (updated), interface.
void FillAddressTable(ReportList& list, NetworkTableSource& source);
// Routes, keyed by destination and gateway: destination, mask, gateway, the interface's first
// address (its index where it has none), metric (updated). An empty address table leaves the
// list as it is.
void FillRouteTable(ReportList& list, NetworkTableSource& source);

}  // namespace konnexa

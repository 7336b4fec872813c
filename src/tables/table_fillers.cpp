/*
 * Keeps the lists of the table pages in step with the platform's tables, row by row, by key. Each
 * filler reads every table it needs before touching the list, so a failed read raises while the
 * list is unchanged. Fill then either clears the list or runs a Reconciler: Take is called once
 * per family, IPv4 first and IPv6 second, and Finish deletes the rows that vanished. Each row
 * carries a TableRowCopy record holding its key and the platform row it was built from. The key
 * finds the row again on later fills, and the copy lets update callbacks compare and rewrite only
 * the columns that changed.
 */
#include "tables/table_fillers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/endpoint_rows.h"
#include "platform/platform_error.h"
#include "support/format_count.h"
#include "tables/table_texts.h"

namespace konnexa {

// Every field of the key is mixed, the same fields the defaulted operator== compares, so equal
// keys always hash equal. The two 32-bit fields go in as their in-memory bytes.
std::size_t TableRowKeyHash::operator()(const TableRowKey& key) const {
    // FNV-1a over every field.
    std::uint64_t hash = 14695981039346656037u;
    const auto mix = [&hash](const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211u;
        }
    };
    mix(&key.family, 1);
    mix(key.first.data(), key.first.size());
    mix(key.second.data(), key.second.size());
    std::uint8_t fields[8];
    std::memcpy(fields, &key.interfaceIndex, 4);
    std::memcpy(fields + 4, &key.prefixLength, 4);
    mix(fields, sizeof fields);
    return static_cast<std::size_t>(hash);
}

namespace {

// The static_cast needs every record of the list to be a TableRowRecord, as the Reconciler's
// appends make them, so the list must be filled only by these fillers.
const TableRowKey& KeyAt(const ReportList& list, std::size_t index) {
    return static_cast<const TableRowRecord*>(list.Record(index))->key;
}

// Returns the stored copy so that update callbacks can change it in place. The record must have
// been made from a row of the same type. This holds because IPv4 and IPv6 keys differ in family,
// and each family of a list comes from one table type.
template <typename Row>
Row& MutableCopyAt(ReportList& list, std::size_t index) {
    return static_cast<TableRowCopy<Row>*>(list.Record(index))->row;
}

// The family stays 4 and every other field stays zero. The addresses are copied in their stored
// byte order into the first four bytes; routes pass their next hop as second, other tables leave
// it 0.
TableRowKey Ipv4Key(std::uint32_t first, std::uint32_t second = 0) {
    TableRowKey key;
    std::memcpy(key.first.data(), &first, 4);
    std::memcpy(key.second.data(), &second, 4);
    return key;
}

// The zone is part of the identity of an address that needs one: fe80::1 on two interfaces
// are two addresses.
TableRowKey Ipv6AddressKey(const Ipv6Bytes& address, std::uint32_t interfaceIndex) {
    TableRowKey key;
    key.family = 6;
    key.first = address;
    // An address that needs no zone is keyed with interface 0, so the same such address on two
    // interfaces is one key. A first fill still appends both rows; on later fills the second table
    // row meets the first list row through update.
    key.interfaceIndex = NeedsZone(address) ? interfaceIndex : 0;
    return key;
}

// Reconciles a list with the rows of one read, family by family. Each key is looked up in a
// hash map instead of scanning the list, with the same outcome: the first row with a key is the
// one found.
class Reconciler {
public:
    // fresh_ is taken before BeginUpdate. For a filled list every existing row's key is indexed;
    // emplace ignores a key already present, so a duplicate maps to its first row.
    explicit Reconciler(ReportList& list) : list_(list), fresh_(list.Empty()) {
        list_.BeginUpdate();
        if (!fresh_) {
            firstRowOfKey_.reserve(list_.Count());
            for (std::size_t index = 0; index < list_.Count(); ++index) {
                firstRowOfKey_.emplace(KeyAt(list_, index), index);
            }
        }
    }
    // EndUpdate runs in the destructor, so it is paired with BeginUpdate even when Take throws.
    // Copying is deleted so that it runs only once.
    ~Reconciler() { list_.EndUpdate(); }
    Reconciler(const Reconciler&) = delete;
    Reconciler& operator=(const Reconciler&) = delete;

    // setColumns writes the texts of a new row; update meets a kept row with its table row.
    template <typename Row, typename KeyOf, typename SetColumns, typename Update>
    void Take(const std::vector<Row>& table, KeyOf keyOf, SetColumns setColumns, Update update) {
        for (const Row& row : table) {
            const TableRowKey key = keyOf(row);
            const auto append = [&] {
                const std::size_t index = list_.Append();
                setColumns(index, row);
                list_.SetRecord(index, std::make_unique<TableRowCopy<Row>>(row, key));
                return index;
            };
            // A fresh list appends every row, duplicates included. It records no seen keys,
            // because Finish does nothing for a fresh list.
            if (fresh_) {
                append();
                continue;
            }
            // Marking the key before the lookup protects both updated and newly appended rows from
            // deletion by Finish.
            seen_.insert(key);
            const auto found = firstRowOfKey_.find(key);
            if (found != firstRowOfKey_.end()) {
                update(found->second, row);
            } else {
                // The new row's index is recorded, so a later row with the same key in this read
                // updates it instead of appending again.
                firstRowOfKey_.emplace(key, append());
            }
        }
    }

    // Deletes the rows whose key no table row had.
    void Finish() {
        if (fresh_) {
            return;
        }
        // Walking backwards keeps the indices still to be visited valid as rows are deleted. The
        // indices in firstRowOfKey_ go stale here, so Finish must be the last call.
        for (std::size_t index = list_.Count(); index-- > 0;) {
            if (!seen_.contains(KeyAt(list_, index))) {
                list_.Delete(index);
            }
        }
    }

private:
    ReportList& list_;
    const bool fresh_;
    std::unordered_map<TableRowKey, std::size_t, TableRowKeyHash> firstRowOfKey_;
    std::unordered_set<TableRowKey, TableRowKeyHash> seen_;
};

// The update for lists whose kept rows stay as they were first written (NIC and ARP).
constexpr auto kKeepRow = [](std::size_t, const auto&) {};

// An address as the table pages show it: with the interface's name as its zone where it needs
// one.
std::string Ipv6Text(NetworkTableSource& source, const Ipv6Bytes& address,
                     std::uint32_t interfaceIndex) {
    // Index 0, or an address that needs no zone, gets the plain text. Otherwise the source is
    // asked for the interface's zone name; a link-local address on interface 12, for example, is
    // formatted with the name given for 12.
    if (interfaceIndex == 0 || !NeedsZone(address)) {
        return FormatIPv6(address);
    }
    return FormatIPv6(address, interfaceIndex, source.ZoneName(interfaceIndex));
}

template <typename Row>
std::vector<Row> ReadTable(std::uint32_t (NetworkTableSource::*read)(std::vector<Row>&),
                           NetworkTableSource& source) {
    std::vector<Row> table;
    // A failed read raises through CheckPlatformResult. Since callers read all their tables before
    // touching the list, the list stays unchanged then.
    CheckPlatformResult((source.*read)(table));
    return table;
}

template <typename Row>
std::vector<Row> ReadIpv6Table(std::uint32_t (NetworkTableSource::*read)(std::vector<Row>&),
                               NetworkTableSource& source, bool showIpv6) {
    // Without showIpv6 nothing is read. The empty result means no IPv6 key is ever seen, so Finish
    // deletes any IPv6 rows still in the list.
    return showIpv6 ? ReadTable(read, source) : std::vector<Row>{};
}

// The IPv4 and IPv6 rows of one read; an empty read empties the list.
template <typename Take>
void Fill(ReportList& list, bool empty, Take take) {
    // When every table of the read is empty, the list is cleared outright instead of being
    // reconciled.
    if (empty) {
        list.Clear();
        return;
    }
    // The reconciler lives to the end of this function, so its destructor calls EndUpdate after
    // Finish has deleted the vanished rows.
    Reconciler reconciler(list);
    take(reconciler);
    reconciler.Finish();
}

}  // namespace

void FillNicTable(ReportList& list, NetworkTableSource& source) {
    // Adapters are keyed by their index alone. With kKeepRow, an adapter whose other fields change
    // but whose index stays keeps its first texts.
    const std::vector<MibIfRow> table = ReadTable(&NetworkTableSource::GetIfTable, source);
    Fill(list, table.empty(), [&](Reconciler& reconciler) {
        reconciler.Take(
            table, [](const MibIfRow& row) { return Ipv4Key(row.dwIndex); },
            [&list](std::size_t index, const MibIfRow& row) {
                list.SetCaption(index, AdapterDescription(row));
                list.SetSubItem(index, 0, PhysAddrText(row.dwPhysAddrLen, row.bPhysAddr));
                list.SetSubItem(index, 1, FormatUnsignedCount(row.linkSpeed));
                list.SetSubItem(index, 2, FormatUnsignedCount(row.dwIndex));
                list.SetImageIndex(index, 1);
            },
            kKeepRow);
    });
}

void FillArpTable(ReportList& list, NetworkTableSource& source, bool showIpv6) {
    const std::vector<MibIpNetRow> table = ReadTable(&NetworkTableSource::GetIpNetTable, source);
    const std::vector<MibIpNetRow2> table6 =
        ReadIpv6Table(&NetworkTableSource::GetIpv6NetTable, source, showIpv6);
    // The list is cleared only when both families are empty. With showIpv6 off, table6 is always
    // empty, so the IPv4 table alone decides.
    Fill(list, table.empty() && table6.empty(), [&](Reconciler& reconciler) {
        reconciler.Take(
            table, [](const MibIpNetRow& row) { return Ipv4Key(row.dwAddr); },
            [&list](std::size_t index, const MibIpNetRow& row) {
                list.SetCaption(index, FormatIPv4(row.dwAddr));
                list.SetSubItem(index, 0, PhysAddrText(row.dwPhysAddrLen, row.bPhysAddr));
                list.SetSubItem(index, 1, std::string(ArpTypeName(row.dwType)));
                list.SetSubItem(index, 2, FormatUnsignedCount(row.dwIndex));
            },
            kKeepRow);
        // Taken after the IPv4 table, so new IPv6 neighbours are appended after new IPv4 ones of
        // the same read.
        reconciler.Take(
            table6,
            [](const MibIpNetRow2& row) { return Ipv6AddressKey(row.Address, row.InterfaceIndex); },
            [&list, &source](std::size_t index, const MibIpNetRow2& row) {
                list.SetCaption(index, Ipv6Text(source, row.Address, row.InterfaceIndex));
                list.SetSubItem(index, 0,
                                PhysAddrText(row.PhysicalAddressLength, row.PhysicalAddress));
                // Neighbour states are mapped to ARP types, so both families show the same type
                // names.
                list.SetSubItem(index, 1,
                                std::string(ArpTypeName(ArpTypeOfNeighborState(row.State))));
                list.SetSubItem(index, 2, FormatUnsignedCount(row.InterfaceIndex));
            },
            kKeepRow);
    });
}

void FillAddressTable(ReportList& list, NetworkTableSource& source, bool showIpv6) {
    const std::vector<MibIpAddrRow> table = ReadTable(&NetworkTableSource::GetIpAddrTable, source);
    const std::vector<MibUnicastIpAddressRow> table6 =
        ReadIpv6Table(&NetworkTableSource::GetIpv6AddrTable, source, showIpv6);
    Fill(list, table.empty() && table6.empty(), [&](Reconciler& reconciler) {
        reconciler.Take(
            table, [](const MibIpAddrRow& row) { return Ipv4Key(row.dwAddr); },
            [&list](std::size_t index, const MibIpAddrRow& row) {
                list.SetCaption(index, FormatIPv4(row.dwAddr));
                list.SetSubItem(index, 0, FormatIPv4(row.dwMask));
                list.SetSubItem(index, 1, FormatUnsignedCount(row.dwIndex));
            },
            [&list](std::size_t index, const MibIpAddrRow& row) {
                // Only the mask is compared for a kept address. The stored copy is updated too, so
                // the text is rewritten only on a real change and the next fill compares against
                // the new mask.
                MibIpAddrRow& stored = MutableCopyAt<MibIpAddrRow>(list, index);
                if (stored.dwMask != row.dwMask) {
                    stored.dwMask = row.dwMask;
                    list.SetSubItem(index, 0, FormatIPv4(row.dwMask));
                }
            });
        reconciler.Take(
            table6,
            [](const MibUnicastIpAddressRow& row) {
                return Ipv6AddressKey(row.Address, row.InterfaceIndex);
            },
            [&list, &source](std::size_t index, const MibUnicastIpAddressRow& row) {
                list.SetCaption(index, Ipv6Text(source, row.Address, row.InterfaceIndex));
                list.SetSubItem(index, 0, PrefixLengthText(row.OnLinkPrefixLength));
                list.SetSubItem(index, 1, FormatUnsignedCount(row.InterfaceIndex));
            },
            [&list](std::size_t index, const MibUnicastIpAddressRow& row) {
                // The same for the IPv6 prefix length in column 0.
                auto& stored = MutableCopyAt<MibUnicastIpAddressRow>(list, index);
                if (stored.OnLinkPrefixLength != row.OnLinkPrefixLength) {
                    stored.OnLinkPrefixLength = row.OnLinkPrefixLength;
                    list.SetSubItem(index, 0, PrefixLengthText(row.OnLinkPrefixLength));
                }
            });
    });
}

void FillRouteTable(ReportList& list, NetworkTableSource& source, bool showIpv6) {
    // Not const, because each route's interface index is replaced by an address below before the
    // rows are taken.
    std::vector<MibIpForwardRow> routes = ReadTable(&NetworkTableSource::GetIpForwardTable, source);
    const std::vector<MibIpForwardRow2> routes6 =
        ReadIpv6Table(&NetworkTableSource::GetIpv6ForwardTable, source, showIpv6);
    if (routes.empty() && routes6.empty()) {
        list.Clear();
        return;
    }
    if (!routes.empty()) {
        // The address table is read before anything in the list changes, so both the early return
        // and a failed read leave the list as it was.
        const std::vector<MibIpAddrRow> addresses =
            ReadTable(&NetworkTableSource::GetIpAddrTable, source);
        if (addresses.empty()) {
            return;  // no interface can be named: the list stays as it is
        }
        // The interface column shows the first address of the route's interface.
        std::unordered_map<std::uint32_t, std::uint32_t> firstAddressOfIndex;
        for (const MibIpAddrRow& address : addresses) {
            firstAddressOfIndex.emplace(address.dwIndex, address.dwAddr);
        }
        for (MibIpForwardRow& route : routes) {
            const auto found = firstAddressOfIndex.find(route.dwForwardIfIndex);
            if (found != firstAddressOfIndex.end()) {
                // From here dwForwardIfIndex holds an address in dwAddr's byte order. It is stored
                // that way in the row copy.
                route.dwForwardIfIndex = found->second;
            }
        }
    }
    // An IPv6 route names its interface by the interface's first IPv6 address, or its index.
    std::unordered_map<std::uint32_t, std::string> interfaceText6;
    // The IPv6 address table is read only when there are IPv6 routes to name, and still before the
    // list changes.
    if (!routes6.empty()) {
        for (const MibUnicastIpAddressRow& address :
             ReadTable(&NetworkTableSource::GetIpv6AddrTable, source)) {
            // Keeps the first address of each interface. Formatting only inside the check spares
            // the zone lookup for later addresses.
            if (!interfaceText6.contains(address.InterfaceIndex)) {
                interfaceText6.emplace(address.InterfaceIndex,
                                       Ipv6Text(source, address.Address, address.InterfaceIndex));
            }
        }
    }

    // The case of both tables being empty returned above, so Fill always reconciles here.
    Fill(list, false, [&](Reconciler& reconciler) {
        reconciler.Take(
            routes,
            [](const MibIpForwardRow& row) {
                // IPv4 routes are keyed by destination and next hop only; mask, interface and
                // metric are not part of the key.
                return Ipv4Key(row.dwForwardDest, row.dwForwardNextHop);
            },
            [&list](std::size_t index, const MibIpForwardRow& row) {
                list.SetCaption(index, FormatIPv4(row.dwForwardDest));
                list.SetSubItem(index, 0, FormatIPv4(row.dwForwardMask));
                list.SetSubItem(index, 1, FormatIPv4(row.dwForwardNextHop));
                list.SetSubItem(index, 2, FormatIPv4(row.dwForwardIfIndex));
                list.SetSubItem(index, 3, FormatUnsignedCount(row.dwForwardMetric1));
            },
            [&list](std::size_t index, const MibIpForwardRow& row) {
                MibIpForwardRow& stored = MutableCopyAt<MibIpForwardRow>(list, index);
                if (stored.dwForwardMetric1 != row.dwForwardMetric1) {
                    stored.dwForwardMetric1 = row.dwForwardMetric1;
                    list.SetSubItem(index, 3, FormatUnsignedCount(row.dwForwardMetric1));
                }
            });
        reconciler.Take(
            routes6,
            [](const MibIpForwardRow2& row) {
                // The same prefix over the same gateway ("::" on the link) is on every
                // interface: fe80::/64 is a route of each one.
                TableRowKey key;
                key.family = 6;
                key.first = row.DestinationPrefix;
                key.second = row.NextHop;
                key.interfaceIndex = row.InterfaceIndex;
                key.prefixLength = row.PrefixLength;
                return key;
            },
            [&list, &source, &interfaceText6](std::size_t index, const MibIpForwardRow2& row) {
                // The destination is shown without a zone. The gateway gets the route's interface
                // as its zone where it needs one.
                list.SetCaption(index, FormatIPv6(row.DestinationPrefix));
                list.SetSubItem(index, 0, PrefixLengthText(row.PrefixLength));
                list.SetSubItem(index, 1, Ipv6Text(source, row.NextHop, row.InterfaceIndex));
                const auto found = interfaceText6.find(row.InterfaceIndex);
                list.SetSubItem(index, 2,
                                found != interfaceText6.end()
                                    ? found->second
                                    : FormatUnsignedCount(row.InterfaceIndex));
                list.SetSubItem(index, 3, FormatUnsignedCount(row.Metric));
            },
            [&list](std::size_t index, const MibIpForwardRow2& row) {
                // Only the metric is compared and rewritten for a kept route; the other columns
                // keep their first texts.
                MibIpForwardRow2& stored = MutableCopyAt<MibIpForwardRow2>(list, index);
                if (stored.Metric != row.Metric) {
                    stored.Metric = row.Metric;
                    list.SetSubItem(index, 3, FormatUnsignedCount(row.Metric));
                }
            });
    });
}

void DeleteIpv6TableRows(ReportList& list) {
    list.BeginUpdate();
    for (std::size_t index = list.Count(); index-- > 0;) {
        // dynamic_cast gives null for a record of another type or for a null record, so only table
        // rows of family 6 are deleted. The walk goes backwards so pending indices stay valid.
        const auto* record = dynamic_cast<const TableRowRecord*>(list.Record(index));
        if (record != nullptr && record->Ipv6()) {
            list.Delete(index);
        }
    }
    list.EndUpdate();
}

}  // namespace konnexa

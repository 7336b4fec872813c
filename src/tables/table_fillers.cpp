#include "tables/table_fillers.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "monitor/scope_exit.h"
#include "platform/endpoint_rows.h"
#include "platform/platform_error.h"
#include "support/format_count.h"
#include "tables/table_texts.h"

namespace konnexa {

namespace {

using Key = std::uint64_t;

template <typename Row>
const Row& CopyAt(const ReportList& list, std::size_t index) {
    return static_cast<const TableRowCopy<Row>*>(list.Record(index))->row;
}

template <typename Row>
Row& MutableCopyAt(ReportList& list, std::size_t index) {
    return static_cast<TableRowCopy<Row>*>(list.Record(index))->row;
}

// What tells the members of the family apart.
template <typename Row>
struct Member {
    Key (*keyOf)(const Row&);
    // The texts of a new row.
    void (*setColumns)(ReportList&, std::size_t, const Row&);
    // A kept row meets its table row again; nullptr when nothing is compared.
    void (*update)(ReportList&, std::size_t, const Row&);
};

// Reconciles the list with the table. Each key is looked up in a hash map instead of scanning
// the list, with the same outcome: the first row with a key is the one found.
template <typename Row>
void Reconcile(ReportList& list, const std::vector<Row>& table, const Member<Row>& member) {
    const bool fresh = list.Empty();
    if (table.empty()) {
        list.Clear();
        return;
    }
    list.BeginUpdate();
    const ScopeExit endUpdate([&list] { list.EndUpdate(); });

    const auto append = [&](const Row& row) {
        const std::size_t index = list.Append();
        member.setColumns(list, index, row);
        list.SetRecord(index, std::make_unique<TableRowCopy<Row>>(row));
        return index;
    };
    if (fresh) {
        for (const Row& row : table) {
            append(row);
        }
        return;
    }

    std::unordered_map<Key, std::size_t> firstRowOfKey;
    firstRowOfKey.reserve(list.Count() + table.size());
    for (std::size_t index = 0; index < list.Count(); ++index) {
        firstRowOfKey.emplace(member.keyOf(CopyAt<Row>(list, index)), index);
    }
    for (const Row& row : table) {
        const Key key = member.keyOf(row);
        const auto found = firstRowOfKey.find(key);
        if (found != firstRowOfKey.end()) {
            if (member.update != nullptr) {
                member.update(list, found->second, row);
            }
        } else {
            firstRowOfKey.emplace(key, append(row));
        }
    }

    std::unordered_set<Key> tableKeys;
    tableKeys.reserve(table.size());
    for (const Row& row : table) {
        tableKeys.insert(member.keyOf(row));
    }
    for (std::size_t index = list.Count(); index-- > 0;) {
        if (!tableKeys.contains(member.keyOf(CopyAt<Row>(list, index)))) {
            list.Delete(index);
        }
    }
}

std::string CountText(std::uint32_t value) {
    return FormatCount(std::int64_t{value});
}

template <typename Row>
std::vector<Row> ReadTable(std::uint32_t (NetworkTableSource::*read)(std::vector<Row>&),
                           NetworkTableSource& source) {
    std::vector<Row> table;
    CheckPlatformResult((source.*read)(table));
    return table;
}

const Member<MibIfRow> kNicMember{
    [](const MibIfRow& row) { return Key{row.dwIndex}; },
    [](ReportList& list, std::size_t index, const MibIfRow& row) {
        list.SetCaption(index, AdapterDescription(row));
        list.SetSubItem(index, 0, PhysAddrText(row.dwPhysAddrLen, row.bPhysAddr));
        list.SetSubItem(index, 1, CountText(row.dwSpeed));
        list.SetSubItem(index, 2, CountText(row.dwIndex));
        list.SetImageIndex(index, 1);
    },
    nullptr,
};

const Member<MibIpNetRow> kArpMember{
    [](const MibIpNetRow& row) { return Key{row.dwAddr}; },
    [](ReportList& list, std::size_t index, const MibIpNetRow& row) {
        list.SetCaption(index, FormatIPv4(row.dwAddr));
        list.SetSubItem(index, 0, PhysAddrText(row.dwPhysAddrLen, row.bPhysAddr));
        list.SetSubItem(index, 1, std::string(ArpTypeName(row.dwType)));
        list.SetSubItem(index, 2, CountText(row.dwIndex));
    },
    nullptr,
};

const Member<MibIpAddrRow> kAddressMember{
    [](const MibIpAddrRow& row) { return Key{row.dwAddr}; },
    [](ReportList& list, std::size_t index, const MibIpAddrRow& row) {
        list.SetCaption(index, FormatIPv4(row.dwAddr));
        list.SetSubItem(index, 0, FormatIPv4(row.dwMask));
        list.SetSubItem(index, 1, CountText(row.dwIndex));
    },
    [](ReportList& list, std::size_t index, const MibIpAddrRow& row) {
        MibIpAddrRow& stored = MutableCopyAt<MibIpAddrRow>(list, index);
        if (stored.dwMask != row.dwMask) {
            stored.dwMask = row.dwMask;
            list.SetSubItem(index, 0, FormatIPv4(row.dwMask));
        }
    },
};

const Member<MibIpForwardRow> kRouteMember{
    [](const MibIpForwardRow& row) {
        return (Key{row.dwForwardDest} << 32) | Key{row.dwForwardNextHop};
    },
    [](ReportList& list, std::size_t index, const MibIpForwardRow& row) {
        list.SetCaption(index, FormatIPv4(row.dwForwardDest));
        list.SetSubItem(index, 0, FormatIPv4(row.dwForwardMask));
        list.SetSubItem(index, 1, FormatIPv4(row.dwForwardNextHop));
        list.SetSubItem(index, 2, FormatIPv4(row.dwForwardIfIndex));
        list.SetSubItem(index, 3, CountText(row.dwForwardMetric1));
    },
    [](ReportList& list, std::size_t index, const MibIpForwardRow& row) {
        MibIpForwardRow& stored = MutableCopyAt<MibIpForwardRow>(list, index);
        if (stored.dwForwardMetric1 != row.dwForwardMetric1) {
            stored.dwForwardMetric1 = row.dwForwardMetric1;
            list.SetSubItem(index, 3, CountText(row.dwForwardMetric1));
        }
    },
};

}  // namespace

void FillNicTable(ReportList& list, NetworkTableSource& source) {
    Reconcile(list, ReadTable(&NetworkTableSource::GetIfTable, source), kNicMember);
}

void FillArpTable(ReportList& list, NetworkTableSource& source) {
    Reconcile(list, ReadTable(&NetworkTableSource::GetIpNetTable, source), kArpMember);
}

void FillAddressTable(ReportList& list, NetworkTableSource& source) {
    Reconcile(list, ReadTable(&NetworkTableSource::GetIpAddrTable, source), kAddressMember);
}

void FillRouteTable(ReportList& list, NetworkTableSource& source) {
    std::vector<MibIpForwardRow> routes = ReadTable(&NetworkTableSource::GetIpForwardTable, source);
    if (routes.empty()) {
        list.Clear();
        return;
    }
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
            route.dwForwardIfIndex = found->second;
        }
    }
    Reconcile(list, routes, kRouteMember);
}

}  // namespace konnexa

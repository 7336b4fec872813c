/*
 * Fills the five counter lists of the statistics page from the platform's counter records. Each
 * public filler reads its IPv4 record first; a failed read raises through CheckPlatformResult
 * before the list is touched. Where a list has IPv6 columns it may also read the IPv6 record
 * through ReadIpv6. It then turns the values into one CellRow per label and passes them to
 * FillCounterRows. Rows are paired with labels by position only, so each value list must follow
 * the order of its label array.
 */
#include "tables/statistics_fillers.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "support/format_count.h"

namespace konnexa {

namespace {

// The value cells of one row in column order: a count, the empty text (a counter the machine
// does not keep now), or nothing: a cell without a counter, empty on the first fill and never
// rewritten.
using Cell = std::optional<std::string>;
using CellRow = std::vector<Cell>;

// Every count cell goes through FormatUnsignedCount, so the 64-bit interface sums and the 32-bit
// single counters share one formatter.
Cell Count(std::uint64_t value) {
    return FormatUnsignedCount(value);
}

void FillCounterRows(ReportList& list, std::span<const std::string_view> labels,
                     std::span<const CellRow> rows) {
    // Whether this is the first fill is decided once, before BeginUpdate, and holds for every row.
    // rows is indexed by label position, so it needs at least one entry per label.
    const bool fresh = list.Empty();
    list.BeginUpdate();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const CellRow& row = rows[i];
        if (fresh) {
            const std::size_t index = list.Append();
            list.SetCaption(index, std::string(labels[i]));
            for (std::size_t cell = 0; cell < row.size(); ++cell) {
                // On the first fill a cell without a counter (nullopt) is written as the empty
                // text, so every column of the row gets a text. Later fills skip such cells, so
                // they keep that empty text.
                list.SetSubItem(index, static_cast<int>(cell), row[cell].value_or(std::string()));
            }
        } else if (i < list.Count()) {
            // Rows beyond the list's current count are ignored rather than appended, so a later
            // fill never grows the list.
            for (std::size_t cell = 0; cell < row.size(); ++cell) {
                if (row[cell]) {
                    list.SetSubItem(i, static_cast<int>(cell), *row[cell]);
                }
            }
        }
    }
    // Closes the batch opened by BeginUpdate above, after every row has been handled.
    list.EndUpdate();
}

// Whether the list has room for the IPv6 values beside the IPv4 ones.
bool HasIpv6Columns(const ReportList& list, std::size_t ipv4Values, std::size_t ipv6Values) {
    // The first column holds the caption. So the IP and UDP lists need 1 + 1 + 1 = 3 columns for
    // their IPv6 value, and the ICMP list needs 1 + 2 + 2 = 5.
    return list.ColumnCount() >= 1 + ipv4Values + ipv6Values;
}

// The IPv6 counters of a record when wanted and kept by the machine.
template <typename Record>
std::optional<Record> ReadIpv6(bool wanted, bool (NetworkStatisticsSource::*read)(Record&),
                               NetworkStatisticsSource& source) {
    Record record{};
    // The platform read is made only when wanted, so without withIpv6 or the columns nothing is
    // queried. A false return (no IPv6 counters kept) gives nullopt, which the callers show as
    // empty cells.
    if (wanted && (source.*read)(record)) {
        return record;
    }
    return std::nullopt;
}

// Rows of one IPv4 value each, with an IPv6 value beside it when the list has that column:
// the count where the machine keeps IPv6 counters, else empty.
std::vector<CellRow> OneValueRows(const std::vector<std::uint32_t>& ipv4,
                                  const std::optional<std::vector<std::uint32_t>>& ipv6,
                                  bool ipv6Column) {
    std::vector<CellRow> rows;
    for (std::size_t i = 0; i < ipv4.size(); ++i) {
        CellRow row{Count(ipv4[i])};
        if (ipv6Column) {
            // The IPv6 vector comes from the same value function as the IPv4 one, so it has the
            // same length and position i names the same counter.
            row.push_back(ipv6 ? Count((*ipv6)[i]) : Cell(std::string()));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Used for both the IPv4 and the IPv6 record, so both columns list the same seventeen counters in
// the same order.
std::vector<std::uint32_t> IpValues(const MibIpStats& s) {
    // The reassembly timeout is no counter and is not shown.
    return {s.dwInReceives,      s.dwInHdrErrors, s.dwInAddrErrors, s.dwForwDatagrams,
            s.dwInUnknownProtos, s.dwInDiscards,  s.dwInDelivers,   s.dwOutRequests,
            s.dwRoutingDiscards, s.dwOutDiscards, s.dwOutNoRoutes,  s.dwReasmReqds,
            s.dwReasmOks,        s.dwReasmFails,  s.dwFragOks,      s.dwFragFails,
            s.dwFragCreates};
}

// Shared by the IPv4 and IPv6 UDP records, like IpValues.
std::vector<std::uint32_t> UdpValues(const MibUdpStats& s) {
    return {s.dwInDatagrams, s.dwNoPorts, s.dwInErrors, s.dwOutDatagrams};
}

// Thirteen message kinds, applied alike to the received and the sent half of an ICMP record.
// Position i also indexes IcmpStatHasIpv6.
std::array<std::uint32_t, 13> IcmpValues(const MibIcmpStats& d) {
    return {d.dwMsgs,          d.dwErrors,    d.dwDestUnreachs, d.dwTimeExcds, d.dwParmProbs,
            d.dwSrcQuenchs,    d.dwRedirects, d.dwEchos,        d.dwEchoReps,  d.dwTimestamps,
            d.dwTimestampReps, d.dwAddrMasks, d.dwAddrMaskReps};
}

}  // namespace

// Indexed like the array IcmpValues returns, so the false entries fall on positions 5 and 9 to 12
// of that array.
const std::array<bool, 13> IcmpStatHasIpv6 = {true, true, true,  true,  true,  false, true,
                                              true, true, false, false, false, false};

void FillInterfaceStatistics(ReportList& list, NetworkTableSource& source) {
    std::vector<MibIfRow> table;
    CheckPlatformResult(source.GetIfTable(table));
    if (table.empty()) {
        return;
    }
    // Six received sums against five sent ones, because unknown protocols are counted only on
    // receipt. The sums can pass 32 bits: two adapters with 3,000,000,000 received bytes each give
    // 6,000,000,000.
    std::array<std::uint64_t, 6> in{};
    std::array<std::uint64_t, 5> out{};
    for (const MibIfRow& row : table) {
        in[0] += row.dwInOctets;
        in[1] += row.dwInUcastPkts;
        in[2] += row.dwInNUcastPkts;
        in[3] += row.dwInDiscards;
        in[4] += row.dwInErrors;
        in[5] += row.dwInUnknownProtos;
        out[0] += row.dwOutOctets;
        out[1] += row.dwOutUcastPkts;
        out[2] += row.dwOutNUcastPkts;
        out[3] += row.dwOutDiscards;
        out[4] += row.dwOutErrors;
    }
    // The last row's sent cell is nullopt, so it is written empty on the first fill and never
    // rewritten.
    const std::array<CellRow, 6> rows = {{
        {Count(in[0]), Count(out[0])},
        {Count(in[1]), Count(out[1])},
        {Count(in[2]), Count(out[2])},
        {Count(in[3]), Count(out[3])},
        {Count(in[4]), Count(out[4])},
        {Count(in[5]), std::nullopt},
    }};
    FillCounterRows(list, InterfaceStatLabels, rows);
}

void FillIpStatistics(ReportList& list, NetworkStatisticsSource& source, bool withIpv6) {
    MibIpStats s{};
    CheckPlatformResult(source.GetIpStatistics(s));
    // The IPv6 record is read only if the caller asked for it and the list has a column to show it
    // in.
    const bool ipv6Column = HasIpv6Columns(list, 1, 1);
    const auto ipv6 =
        ReadIpv6(withIpv6 && ipv6Column, &NetworkStatisticsSource::GetIpv6Statistics, source);
    std::optional<std::vector<std::uint32_t>> ipv6Values;
    if (ipv6) {
        ipv6Values = IpValues(*ipv6);
    }
    const std::vector<CellRow> rows = OneValueRows(IpValues(s), ipv6Values, ipv6Column);
    FillCounterRows(list, IpStatLabels, rows);
}

void FillIcmpStatistics(ReportList& list, NetworkStatisticsSource& source, bool withIpv6) {
    MibIcmp s{};
    CheckPlatformResult(source.GetIcmpStatistics(s));
    // ICMP needs two IPv6 columns, received and sent, after the two IPv4 ones.
    const bool ipv6Columns = HasIpv6Columns(list, 2, 2);
    const auto ipv6 =
        ReadIpv6(withIpv6 && ipv6Columns, &NetworkStatisticsSource::GetIcmpv6Statistics, source);
    const auto received = IcmpValues(s.icmpInStats);
    const auto sent = IcmpValues(s.icmpOutStats);
    std::vector<CellRow> rows;
    for (std::size_t i = 0; i < received.size(); ++i) {
        CellRow row{Count(received[i]), Count(sent[i])};
        // A row is received and sent IPv4, then received and sent IPv6 when the list has those
        // columns. Kinds without an ICMPv6 counterpart get two empty texts, so every row has the
        // same cell count.
        if (ipv6Columns && IcmpStatHasIpv6[i]) {
            row.push_back(ipv6 ? Count(IcmpValues(ipv6->icmpInStats)[i]) : Cell(std::string()));
            row.push_back(ipv6 ? Count(IcmpValues(ipv6->icmpOutStats)[i]) : Cell(std::string()));
        } else if (ipv6Columns) {
            // A kind that ICMPv6 does not have.
            row.insert(row.end(), 2, Cell(std::string()));
        }
        rows.push_back(std::move(row));
    }
    FillCounterRows(list, IcmpStatLabels, rows);
}

void FillTcpStatistics(ReportList& list, NetworkStatisticsSource& source) {
    MibTcpStats s{};
    CheckPlatformResult(source.GetTcpStatistics(s));
    std::vector<CellRow> rows;
    // Eight counters with one value cell each; the TCP list has no IPv6 column here.
    for (std::uint32_t value :
         {s.dwActiveOpens, s.dwPassiveOpens, s.dwAttemptFails, s.dwEstabResets, s.dwCurrEstab,
          s.dwInSegs, s.dwOutSegs, s.dwRetransSegs}) {
        rows.push_back({Count(value)});
    }
    FillCounterRows(list, TcpStatLabels, rows);
}

void FillUdpStatistics(ReportList& list, NetworkStatisticsSource& source, bool withIpv6) {
    MibUdpStats s{};
    CheckPlatformResult(source.GetUdpStatistics(s));
    const bool ipv6Column = HasIpv6Columns(list, 1, 1);
    const auto ipv6 =
        ReadIpv6(withIpv6 && ipv6Column, &NetworkStatisticsSource::GetUdpv6Statistics, source);
    std::optional<std::vector<std::uint32_t>> ipv6Values;
    if (ipv6) {
        ipv6Values = UdpValues(*ipv6);
    }
    const std::vector<CellRow> rows = OneValueRows(UdpValues(s), ipv6Values, ipv6Column);
    FillCounterRows(list, UdpStatLabels, rows);
}

}  // namespace konnexa

#include "tables/statistics_fillers.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "support/format_count.h"

namespace konnexa {

const std::array<std::string_view, 6> InterfaceStatLabels = {
    "Bytes",
    "Unicast Pakete",
    "Nicht-Unicast Pakete",
    "Pakete verworfen",
    "Fehlerhafte Pakete",
    "Mit unbekanntem Protokoll",
};

const std::array<std::string_view, 17> IpStatLabels = {
    "Pakete empfangen",
    "Fehlerhafte Kopfdaten empfangen",
    "Fehlerhafte Adressen empfangen",
    "Datagramme",
    "Unbekanntes Protokoll empfangen",
    "Empfangene Pakete verworfen",
    "Empfangene Pakete zugestellt",
    "Sende-Anforderungen",
    "Routing verworfen",
    "Ausgehende Pakete verworfen",
    "Ausgehende Pakete ohne Route",
    "Nötige Zusammensetzungen",
    "Zusammensetzungen erfolgreich",
    "Fragment-Zusammensetzungsfehler",
    "Datagramme erfolgreich fragmentiert",
    "Datagramm-Fragmentierungsfehler",
    "Erzeugte Fragmente",
};

const std::array<std::string_view, 13> IcmpStatLabels = {
    "Nachrichten",
    "Fehler",
    "Ziel unerreichbar",
    "Zeitüberschreitungen",
    "Parameter Probleme",
    "Quelldrosselungen",
    "Umleitungen",
    "Echos",
    "Echo Antworten",
    "Zeitstempel",
    "Zeitstempel Antworten",
    "Adressmasken",
    "Adressmasken Antworten",
};

const std::array<std::string_view, 8> TcpStatLabels = {
    "Hergestellte Verbindungen",   "Passive Verbindungen",        "Verbindungsfehler",
    "Zurückgesetzte Verbindungen", "Aktive Verbindungen",         "Segmente empfangen",
    "Segmente gesendet",           "Erneut übertragene Segmente",
};

const std::array<std::string_view, 4> UdpStatLabels = {
    "Datagramme empfangen",
    "Keine Ports",
    "Empfangsfehler",
    "Datagramme gesendet",
};

namespace {

// The numbers of one row: one value, or two; a missing second value shows empty on the first
// fill and is never rewritten.
struct CounterRow {
    std::uint64_t first = 0;
    std::optional<std::uint64_t> second;
};

std::string CountText(std::uint64_t value) {
    return FormatCount(static_cast<std::int64_t>(value));
}

void FillCounterRows(ReportList& list, std::span<const std::string_view> labels,
                     std::span<const CounterRow> rows, bool twoValues) {
    const bool fresh = list.Empty();
    list.BeginUpdate();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const CounterRow& row = rows[i];
        if (fresh) {
            const std::size_t index = list.Append();
            list.SetCaption(index, std::string(labels[i]));
            list.SetSubItem(index, 0, CountText(row.first));
            if (twoValues) {
                list.SetSubItem(index, 1, row.second ? CountText(*row.second) : std::string());
            }
        } else if (i < list.Count()) {
            list.SetSubItem(i, 0, CountText(row.first));
            if (twoValues && row.second) {
                list.SetSubItem(i, 1, CountText(*row.second));
            }
        }
    }
    list.EndUpdate();
}

std::vector<CounterRow> OneValue(std::initializer_list<std::uint32_t> values) {
    std::vector<CounterRow> rows;
    for (std::uint32_t value : values) {
        rows.push_back({value, std::nullopt});
    }
    return rows;
}

}  // namespace

void FillInterfaceStatistics(ReportList& list, NetworkTableSource& source) {
    std::vector<MibIfRow> table;
    CheckPlatformResult(source.GetIfTable(table));
    if (table.empty()) {
        return;
    }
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
    const std::array<CounterRow, 6> rows = {{
        {in[0], out[0]},
        {in[1], out[1]},
        {in[2], out[2]},
        {in[3], out[3]},
        {in[4], out[4]},
        {in[5], std::nullopt},
    }};
    FillCounterRows(list, InterfaceStatLabels, rows, true);
}

void FillIpStatistics(ReportList& list, NetworkStatisticsSource& source) {
    MibIpStats s{};
    CheckPlatformResult(source.GetIpStatistics(s));
    // The reassembly timeout is no counter and is not shown.
    const auto rows =
        OneValue({s.dwInReceives, s.dwInHdrErrors, s.dwInAddrErrors, s.dwForwDatagrams,
                  s.dwInUnknownProtos, s.dwInDiscards, s.dwInDelivers, s.dwOutRequests,
                  s.dwRoutingDiscards, s.dwOutDiscards, s.dwOutNoRoutes, s.dwReasmReqds,
                  s.dwReasmOks, s.dwReasmFails, s.dwFragOks, s.dwFragFails, s.dwFragCreates});
    FillCounterRows(list, IpStatLabels, rows, false);
}

void FillIcmpStatistics(ReportList& list, NetworkStatisticsSource& source) {
    MibIcmp s{};
    CheckPlatformResult(source.GetIcmpStatistics(s));
    const auto fields = [](const MibIcmpStats& d) {
        return std::array<std::uint32_t, 13>{
            d.dwMsgs,          d.dwErrors,    d.dwDestUnreachs, d.dwTimeExcds, d.dwParmProbs,
            d.dwSrcQuenchs,    d.dwRedirects, d.dwEchos,        d.dwEchoReps,  d.dwTimestamps,
            d.dwTimestampReps, d.dwAddrMasks, d.dwAddrMaskReps};
    };
    const auto received = fields(s.icmpInStats);
    const auto sent = fields(s.icmpOutStats);
    std::vector<CounterRow> rows;
    for (std::size_t i = 0; i < received.size(); ++i) {
        rows.push_back({received[i], sent[i]});
    }
    FillCounterRows(list, IcmpStatLabels, rows, true);
}

void FillTcpStatistics(ReportList& list, NetworkStatisticsSource& source) {
    MibTcpStats s{};
    CheckPlatformResult(source.GetTcpStatistics(s));
    const auto rows =
        OneValue({s.dwActiveOpens, s.dwPassiveOpens, s.dwAttemptFails, s.dwEstabResets,
                  s.dwCurrEstab, s.dwInSegs, s.dwOutSegs, s.dwRetransSegs});
    FillCounterRows(list, TcpStatLabels, rows, false);
}

void FillUdpStatistics(ReportList& list, NetworkStatisticsSource& source) {
    MibUdpStats s{};
    CheckPlatformResult(source.GetUdpStatistics(s));
    const auto rows = OneValue({s.dwInDatagrams, s.dwNoPorts, s.dwInErrors, s.dwOutDatagrams});
    FillCounterRows(list, UdpStatLabels, rows, false);
}

}  // namespace konnexa

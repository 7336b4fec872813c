#pragma once

#include <array>
#include <string>
#include <string_view>

// The statistics page: its lists' columns and rows and the throughput graph.
namespace konnexa::texts {

// The first column of each list names what it counts.
inline constexpr std::string_view kInterfaceColumn = "Interface";
inline constexpr std::string_view kIpColumn = "IP";
inline constexpr std::string_view kTcpColumn = "TCP";
inline constexpr std::string_view kUdpColumn = "UDP";
inline constexpr std::string_view kIcmpColumn = "ICMP";

// The value columns: one count, or received and sent; each alone and beside the IPv6 columns.
inline constexpr std::string_view kCountColumn = "Anzahl";
inline constexpr std::string_view kIpv4CountColumn = "IPv4";
inline constexpr std::string_view kIpv6CountColumn = "IPv6";
// Traffic received and sent: the columns of the interface and ICMP lists and the graph's rate
// lines.
inline constexpr std::string_view kReceived = "Empfangen";
inline constexpr std::string_view kSent = "Gesendet";
inline constexpr std::string_view kIpv4ReceivedColumn = "IPv4 empfangen";
inline constexpr std::string_view kIpv4SentColumn = "IPv4 gesendet";
inline constexpr std::string_view kIpv6ReceivedColumn = "IPv6 empfangen";
inline constexpr std::string_view kIpv6SentColumn = "IPv6 gesendet";

// The rows of the lists, top to bottom.
inline constexpr std::array<std::string_view, 6> InterfaceStatLabels = {
    "Bytes",
    "Unicast Pakete",
    "Nicht-Unicast Pakete",
    "Pakete verworfen",
    "Fehlerhafte Pakete",
    "Mit unbekanntem Protokoll",
};

inline constexpr std::array<std::string_view, 17> IpStatLabels = {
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

inline constexpr std::array<std::string_view, 13> IcmpStatLabels = {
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

inline constexpr std::array<std::string_view, 8> TcpStatLabels = {
    "Hergestellte Verbindungen",   "Passive Verbindungen",        "Verbindungsfehler",
    "Zurückgesetzte Verbindungen", "Aktive Verbindungen",         "Segmente empfangen",
    "Segmente gesendet",           "Erneut übertragene Segmente",
};

inline constexpr std::array<std::string_view, 4> UdpStatLabels = {
    "Datagramme empfangen",
    "Keine Ports",
    "Empfangsfehler",
    "Datagramme gesendet",
};

// The throughput graph: the choice that sums all adapters, and its rate lines, such as
// "Empfangen: 1,0 kB/s, Spitze 4,0 kB/s".
inline constexpr std::string_view kAllAdapters = "Alle Adapter";
inline std::string RateLine(std::string_view caption, std::string_view current,
                            std::string_view peak) {
    return std::string(caption) + ": " + std::string(current) + ", Spitze " + std::string(peak);
}

}  // namespace konnexa::texts

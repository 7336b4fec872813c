#pragma once

#include <array>
#include <string_view>

// The table pages' column captions and the states their rows show; the TCP states are the
// connection page's and the logs' too.
namespace konnexa::texts {

// A process, state or type that is not known.
inline constexpr std::string_view kUnknown = "unbekannt";

// The German names of the TCP states, indexed by the state's number. "GESCHlOSSEN" with a
// lower-case l is kept on purpose, as the system has always written it.
inline constexpr std::array<std::string_view, 13> TcpStateNames = {
    kUnknown,       "GESCHlOSSEN",        "ABHÖREN",
    "SYN_gesendet", "SYN_empfangen",      "HERGESTELLT",
    "FIN_WARTEN1",  "FIN_WARTEN2",        "SCHLIESSEN_WARTEN",
    "SCHLIESSEN",   "LETZTE_BESTÄTIGUNG", "WARTEND",
    "LÖSCHE_TCB",
};

// The German names of the ARP entry types, indexed by type value.
inline constexpr std::array<std::string_view, 5> ArpTypeNames = {kUnknown, "andere", "ungültig",
                                                                 "dynamisch", "statisch"};

// The columns of the ARP, IP address, NIC and routing pages, left to right.
inline constexpr std::array<std::string_view, 4> kArpColumns = {"IP Adresse", "MAC Adresse", "Typ",
                                                                "Interface"};
inline constexpr std::array<std::string_view, 3> kIpAddressColumns = {"IP Adresse", "Netzmaske",
                                                                      "Interface"};
inline constexpr std::array<std::string_view, 4> kNicColumns = {"Name", "MAC Adresse",
                                                                "Übertragungsrate", "Nummer"};
inline constexpr std::array<std::string_view, 5> kRouteColumns = {"Name", "Netzmaske", "Gateway",
                                                                  "Interface", "Metrik"};

}  // namespace konnexa::texts

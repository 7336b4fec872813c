#pragma once

#include <array>
#include <string>
#include <string_view>

// The connection page: its columns, filter bar, groups by process and the close command's
// messages.
namespace konnexa::texts {

// The list's columns, left to right. Three blanks between "PID" and "Prozess".
inline constexpr std::array<std::string_view, 7> kConnectionColumnCaptions = {
    "Protokoll", "Lokale Adresse", "Port", "Remote Adresse", "Port", "Status", "PID   Prozess",
};
// The traffic columns the page may show after them.
inline constexpr std::array<std::string_view, 2> kTrafficColumnCaptions = {
    "Gesendet (Byte, Byte/s)", "Empfangen (Byte, Byte/s)"};

// Why the traffic columns stay empty: the hint of their command.
inline constexpr std::string_view kTrafficNeedsAdministrator =
    "Datenverkehr: nur mit Administratorrechten verfügbar";
inline constexpr std::string_view kTrafficNotSupported =
    "Datenverkehr: auf diesem System nicht verfügbar";

// The filter field: its caption, the text it shows while empty, and its hint, which is followed
// by the keys that reach and clear it.
inline constexpr std::string_view kFilterFieldCaption = "&Filter:";
inline constexpr std::string_view kFilterPlaceholder = "Text in einer beliebigen Spalte";
inline constexpr std::string_view kFilterFieldHint = "Zeigt nur Zeilen, die den Text enthalten";
inline constexpr std::string_view kFilterClears = "leert";

// The filter bar's count of the rows shown.
inline std::string RowCountText(std::string_view shown, std::string_view total) {
    return std::string(shown) + " von " + std::string(total) + " Zeilen";
}
// The filter bar's summary of the last refresh.
inline std::string ChangesText(std::string_view added, std::string_view removed,
                               std::string_view changed) {
    return "Letzte Aktualisierung: " + std::string(added) + " neu, " + std::string(removed) +
           " weg, " + std::string(changed) + " geändert";
}

// The page grouped by process: a group line's marker, closed and open (both in every common font
// of both systems), the stand-in for rows without a known process, and the words of its counts
// and traffic sums.
inline constexpr std::string_view kClosedGroupMarker = "►";
inline constexpr std::string_view kOpenGroupMarker = "▼";
inline constexpr std::string_view kNoProcessGroup = "ohne Prozess";
inline constexpr std::string_view kGroupCountsSeparator = " – ";
inline constexpr std::string_view kGroupConnection = "Verbindung";
inline constexpr std::string_view kGroupConnections = "Verbindungen";
inline constexpr std::string_view kGroupListener = "abhörend";
inline constexpr std::string_view kGroupListeners = "abhörend";
inline constexpr std::string_view kGroupUdpEndpoint = "UDP";
inline constexpr std::string_view kGroupUdpEndpoints = "UDP";
inline constexpr std::string_view kGroupTimeWait = "wartend";
inline constexpr std::string_view kGroupTimeWaits = "wartend";
inline constexpr std::string_view kGroupTrafficSeparator = "; ";
inline constexpr std::string_view kGroupSent = "gesendet";
inline constexpr std::string_view kGroupReceived = "empfangen";

// The close command: its question, the error when the connection ended meanwhile (the error
// display adds the final "."), and its hint when the system cannot close the connection.
inline constexpr std::string_view kCloseConnectionQuestion =
    "Soll die Verbindung wirklich getrennt werden?";
inline constexpr std::string_view kConnectionGone = "Die Verbindung besteht nicht mehr";
inline constexpr std::string_view kCannotCloseIpv6Hint =
    "IPv6-Verbindungen kann das System nicht trennen";

}  // namespace konnexa::texts

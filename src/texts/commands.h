#pragma once

#include <array>
#include <string_view>

// The window's commands as their menus, tool bar, status bar and shortcut list show them. A hint
// that names the command's key gets it from the command's own shortcut: the texts here end
// before it.
namespace konnexa::texts {

// The commands' categories.
inline constexpr std::string_view kFileCategory = "Datei";
inline constexpr std::string_view kViewCategory = "Ansicht";
inline constexpr std::string_view kHelpCategory = "Hilfe";
inline constexpr std::string_view kTrayCategory = "TNA";
inline constexpr std::string_view kPagesCategory = "Statistik";

// Caption and hint of each command. Two blanks before "als" as the window has always had them.
inline constexpr std::string_view kSaveCaption = "Verbindungen speichern";
inline constexpr std::string_view kSaveHint = "Speichern";
inline constexpr std::string_view kSaveAsCaption = "Verbindungen speichern  als...";
inline constexpr std::string_view kSaveAsHint = "Speichern als";
inline constexpr std::string_view kExitCaption = "Beenden";
inline constexpr std::string_view kExitHint = "Programm beenden";
inline constexpr std::string_view kStatusBarCaption = "Statusbar anzeigen";
inline constexpr std::string_view kStatusBarHint = "Statusbar anzeigen";
inline constexpr std::string_view kAutoRefreshCaption = "Automatisch aktualisieren";
inline constexpr std::string_view kAutoRefreshHint = "Automatisch Aktualisieren";  // and its key
inline constexpr std::string_view kByNameCaption = "Namen auflösen";
inline constexpr std::string_view kByNameHint = "IPs auflösen und Namen statt IP anzeigen";  // key
inline constexpr std::string_view kAllEndpointsCaption = "Alle Endpunkte";
inline constexpr std::string_view kAllEndpointsHint =
    "Zeigt auch die nicht verbundenen Ports (Abhören, Wartend)";  // and its key
inline constexpr std::string_view kCloseConnectionCaption = "Verbindung trennen";
inline constexpr std::string_view kRefreshCaption = "Aktualisieren";
inline constexpr std::string_view kRefreshHint = "Aktualisieren";  // and its key
inline constexpr std::string_view kAboutCaption = "Info vom Autor";
inline constexpr std::string_view kAboutHint = "Hilfe";
inline constexpr std::string_view kOpenCaption = "Konnexa öffnen";
inline constexpr std::string_view kTerminateCaption = "Konnexa beenden";
// The page commands: the caption is the hint, and the connection page's is the title of
// konnexa-log's blocks too.
inline constexpr std::string_view kConnectionsCaption = "Verbindungs Tabelle";
inline constexpr std::string_view kArpCaption = "ARP Tabelle";
// "Address" in English, unlike the page's tab: kept on purpose, as the system has always
// written it.
inline constexpr std::string_view kIpAddressCaption = "IP Address Tabelle";
inline constexpr std::string_view kNicCaption = "NIC Tabelle";
inline constexpr std::string_view kRouteCaption = "Routing Tabelle";
inline constexpr std::string_view kInterfaceCaption = "Interface Statistik";
inline constexpr std::string_view kShowUdpCaption = "UDP anzeigen";
inline constexpr std::string_view kShowUdpHint =
    "User Datagram Protocol (UDP) anzeigen";  // and its key
// "aktualisiern" is kept on purpose: the system has always written it so.
inline constexpr std::string_view kAutosaveCaption =
    "Protokoll Verbindungen nach \"Automatisch aktualisiern\" speichern";
inline constexpr std::string_view kAppendCaption = "Datei immer neu erstellen und nicht ergänzen";
inline constexpr std::string_view kAutoHintCaption = "Hinweise in der Statusbar";
inline constexpr std::string_view kAutoHintHint = "Hinweise in der Statusbar anzeigen";
inline constexpr std::string_view kTrayIconCaption = "In Infobereich minimieren";
inline constexpr std::string_view kTrayIconHint =
    "In den Infobereich (TNA) minimieren statt das Programm zu beenden. Ende über Menü im "
    "Infobereich!";
// Put before the tray option's hint while the desktop has no notification area.
inline constexpr std::string_view kNoNotificationArea =
    "Zurzeit gibt es keinen Infobereich: das Fenster wird nur minimiert.";
inline constexpr std::string_view kShortcutListCaption = "Tastaturbelegung";
inline constexpr std::string_view kFirewallCaption = "Windows FireWall Einstellungen";
inline constexpr std::string_view kProgramFolderCaption = "Programm Ordner";
inline constexpr std::string_view kIniFileCaption = "Programm IniFile";
inline constexpr std::string_view kHighlightChangesCaption = "Änderungen hervorheben";
inline constexpr std::string_view kHighlightChangesHint =
    "Neue Verbindungen grün und geänderte gelb hervorheben";
inline constexpr std::string_view kTrafficColumnsCaption = "Datenverkehr anzeigen";
inline constexpr std::string_view kTrafficColumnsHint =
    "Gesendete und empfangene Bytes jeder TCP-Verbindung anzeigen";
inline constexpr std::string_view kFilterCaption = "Verbindungen filtern";
inline constexpr std::string_view kFilterHint = "Verbindungen nach Text filtern";  // and its key
inline constexpr std::string_view kShowIpv6Caption = "IPv6 anzeigen";
inline constexpr std::string_view kShowIpv6Hint =
    "Endpunkte und Verbindungen über IPv6 (TCPv6, UDPv6) anzeigen";
inline constexpr std::string_view kGroupByProcessCaption = "Nach Prozess gruppieren";
inline constexpr std::string_view kGroupByProcessHint =
    "Eine Zeile je Prozess zeigen, die sich zu ihren Verbindungen öffnet";  // and its key

// The tool bar's close button names the key of its command after this.
inline constexpr std::string_view kCloseConnectionButtonHint = "Verbindung trennen";

// A key named in a hint: after the hint, in brackets and after a blank.
inline constexpr std::string_view kKeyOpen = " (";
inline constexpr std::string_view kKeyClose = ")";

// The modifiers of a shortcut, in the order they are written, and the German names of the keys
// that have a name of their own ("Strg+S", "Umsch+Entf").
inline constexpr std::string_view kShiftModifier = "Umsch+";
inline constexpr std::string_view kCtrlModifier = "Strg+";
inline constexpr std::string_view kAltModifier = "Alt+";
inline constexpr std::array<std::string_view, 15> kKeyNames = {
    "Rück", "Tab",   "Eingabe", "Esc",    "Leertaste",  "BildAuf", "BildAb", "Ende",
    "Pos1", "Links", "Auf",     "Rechts", "Nach unten", "Einfg",   "Entf",
};

}  // namespace konnexa::texts

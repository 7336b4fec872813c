#pragma once

#include <array>
#include <string>
#include <string_view>

#include "texts/usage.h"

// The main window's own texts: its title, its pages' tabs, its menus and its status bar. Every
// text a user sees is defined once, in the headers of this folder, grouped by where it shows.
namespace konnexa::texts {

// The program's name as the title of its messages and the tooltip of its tray icon.
inline constexpr std::string_view kApplicationTitle = "Konnexa";
// The window's designed caption; "[x]" becomes the version.
inline constexpr std::string_view kDesignedCaption =
    "Konnexa Version [x] - Verbindungen und Netzwerktabellen im Blick";

// The pages' tab captions, in the order of the pages. "Adress" with one s is kept on purpose,
// as the system has always written it.
inline constexpr std::array<std::string_view, 8> kPageCaptions = {
    "Verbindungen",    "ARP Tabelle", "IP Adress Tabelle", "NIC Tabelle",
    "Routing Tabelle", "Statistiken", "Optionen",          kUsagePageCaption,
};

// The main menu's captions; "&" marks the access key.
inline constexpr std::string_view kFileMenuTitle = "&Datei";
inline constexpr std::string_view kViewMenuTitle = "&Ansicht";
inline constexpr std::string_view kHelpMenuTitle = "&Hilfe";

// The status bar's panels' texts until the program sets them, left to right (the third starts
// empty).
inline constexpr std::string_view kRefreshCountPanel = "mal Aktualisiert";
inline constexpr std::string_view kAutoRefreshPanel = "Automatisch aktualisieren";
inline constexpr std::string_view kHintPanel = "Application Hint";

// The first panel after a refresh: the number of refreshes before it.
inline std::string RefreshCountText(std::string_view count) {
    return std::string(count) + " " + std::string(kRefreshCountPanel);
}
// The second panel while the automatic refresh runs.
inline constexpr std::string_view kAutoRefreshRunning = "Automatisch Aktualisieren";

// The hint of the save command: the log file's name follows (after two blanks).
inline constexpr std::string_view kSaveHintPrefix = "Speichern  ";

// The window's start fails without the socket layer.
inline constexpr std::string_view kSocketLayerFailed =
    "Winsock konnte nicht initialisiert werden.\r\rDas Programm muss beendet werden";
// The window's start fails when its window cannot be made.
inline constexpr std::string_view kMainWindowFailed = "Das Hauptfenster kann nicht angelegt werden";

}  // namespace konnexa::texts

#pragma once

#include <string>
#include <string_view>

namespace konnexa::shell_texts {

// The program's name as the title of its messages and the tooltip of its tray icon.
inline constexpr std::string_view kApplicationTitle = "Konnexa";

// The options page's designed texts; the seconds and the file name are replaced when the page
// is prepared.
inline constexpr std::string_view kIntervalLabel =
    "Zeitvorgabe für Automatisch Aktualisieren in Sekunden";
inline constexpr std::string_view kIntervalHint = "Zeitvorgabe in Sekunden";
inline constexpr std::string_view kDesignedSecondsText = "Senkunden";
inline constexpr std::string_view kLogFileLabel = "Protokoll \"Verbindungen\" speichern unter :";
inline constexpr std::string_view kDesignedLogFileText = "Edit1";
inline constexpr std::string_view kLogFileHint = "Dateiname für die Protokoll-Datei";
inline constexpr std::string_view kChooseLogFileButton = "...";

// The message dialog's caption while it waits without buttons (two blanks at the end).
inline constexpr std::string_view kWaitCaption = "Bitte warten  ";
// The about box's button that closes it.
inline constexpr std::string_view kAboutOkButton = "ok";

// The window's own texts that the shell decides.
inline constexpr std::string_view kSocketLayerFailed =
    "Winsock konnte nicht initialisiert werden.\r\rDas Programm muss beendet werden";
// Two blanks before the file name.
inline constexpr std::string_view kSaveHintPrefix = "Speichern  ";
// "[x]" becomes the version.
inline constexpr std::string_view kDesignedCaption =
    "Konnexa Version [x] - Verbindungen und Netzwerktabellen im Blick";
inline constexpr std::string_view kCannotCreateFolder = "Verzeichnis kann nicht erstellt werden";
inline constexpr std::string_view kSaveLogTitle = "Dateiname für Protokoll angeben";
inline constexpr std::string_view kSaveLogFilter = "Text Dokumente (*.txt)";
inline constexpr std::string_view kEstablishedStateName = "HERGESTELLT";
// Why the traffic columns stay empty: the hint of their command.
inline constexpr std::string_view kTrafficNeedsAdministrator =
    "Datenverkehr: nur mit Administratorrechten verfügbar";
inline constexpr std::string_view kTrafficNotSupported =
    "Datenverkehr: auf diesem System nicht verfügbar";

// The shortcut list's title (three blanks first) and its two columns.
inline constexpr std::string_view kShortcutListTitle = "   Tastaturbelegung";
inline constexpr std::string_view kShortcutKeysColumn = "Tasten";
inline constexpr std::string_view kShortcutFunctionColumn = "Funktion";

// The connection page's filter field: its caption, the text it shows while empty, and its
// hint.
inline constexpr std::string_view kFilterCaption = "&Filter:";
inline constexpr std::string_view kFilterPlaceholder = "Text in einer beliebigen Spalte";
inline constexpr std::string_view kFilterHint =
    "Zeigt nur Zeilen, die den Text enthalten (Strg+F, Esc leert)";

// The connection page grouped by process: a group line's marker, closed and open (both in every
// common font of both systems), the stand-in for rows without a known process, and the words
// of its counts and traffic sums.
inline constexpr std::string_view kClosedGroupMarker = "►";
inline constexpr std::string_view kOpenGroupMarker = "▼";
inline constexpr std::string_view kNoProcessGroup = "ohne Prozess";
inline constexpr std::string_view kGroupCountsSeparator = " – ";
inline constexpr std::string_view kGroupConnection = "Verbindung";
inline constexpr std::string_view kGroupConnections = "Verbindungen";
inline constexpr std::string_view kGroupListener = "lauschend";
inline constexpr std::string_view kGroupListeners = "lauschend";
inline constexpr std::string_view kGroupUdpEndpoint = "UDP";
inline constexpr std::string_view kGroupUdpEndpoints = "UDP";
inline constexpr std::string_view kGroupTrafficSeparator = "; ";
inline constexpr std::string_view kGroupSent = "gesendet";
inline constexpr std::string_view kGroupReceived = "empfangen";

// The about box's button that opens the documentation.
inline constexpr std::string_view kOpenDocumentation = "Dokumentation öffnen";
// The about box's greeting, which names where the documentation is; lines end in "\n".
inline std::string AboutGreeting(std::string_view documentationFile) {
    return "Konnexa zeigt, welche Verbindungen dieser Rechner unterhält und welche Programme "
           "dahinter stehen, dazu die ARP-, Adress-, Adapter- und Routing-Tabellen und die "
           "Zähler der Protokolle.\n\n"
           "Die Beschreibung des Programms liegt unter\n" +
           std::string(documentationFile);
}

}  // namespace konnexa::shell_texts

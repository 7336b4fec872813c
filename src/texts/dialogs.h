#pragma once

#include <array>
#include <string>
#include <string_view>

#include "texts/commands.h"

// The dialogs: the message dialog, the about box, the shortcut list and the save dialog of the
// log.
namespace konnexa::texts {

// The message dialog's buttons, in the order of their kinds (Yes, No, OK, Cancel, Abort, Retry,
// Ignore, All, NoToAll, YesToAll, Help); "&" marks the access key.
inline constexpr std::array<std::string_view, 11> kMessageButtonCaptions = {
    "&Ja",         "&Nein", "&ok",        "&Abbrechen",  "A&bbruch", "&Wiederholen",
    "&Ignorieren", "Alle",  "Nicht alle", "Ja für alle", "Hilfe",
};
// The message dialog's captions by kind: warning, error, information, confirmation, custom.
inline constexpr std::array<std::string_view, 5> kMessageKindCaptions = {
    "Warnung !", "Fehler !", "Information", "Bitte bestätigen Sie", "Wichtiger Hinweis!",
};
// Its caption while it waits without buttons (two blanks at the end).
inline constexpr std::string_view kWaitCaption = "Bitte warten  ";

// The about box: the button that closes it, the one that opens the documentation, and the texts
// it is designed with before the program's replace them.
inline constexpr std::string_view kAboutOkButton = "ok";
inline constexpr std::string_view kOpenDocumentation = "Dokumentation öffnen";
inline constexpr std::string_view kDesignedProductName = "Name des Produkts";
inline constexpr std::string_view kDesignedAboutTitle = "Info über";
// The about box's greeting, which names where the documentation is; lines end in "\n".
inline std::string AboutGreeting(std::string_view documentationFile) {
    return "Konnexa zeigt, welche Verbindungen dieser Rechner unterhält und welche Programme "
           "dahinter stehen, dazu die ARP-, Adress-, Adapter- und Routing-Tabellen und die "
           "Zähler der Protokolle.\n\n"
           "Die Beschreibung des Programms liegt unter\n" +
           std::string(documentationFile);
}

// The shortcut list's title: its command's caption after three blanks.
inline std::string ShortcutListTitle() {
    return "   " + std::string(kShortcutListCaption);
}
// The shortcut list's two columns.
inline constexpr std::string_view kShortcutKeysColumn = "Tasten";
inline constexpr std::string_view kShortcutFunctionColumn = "Funktion";

// The save dialog of the log file: its title and its one filter.
inline constexpr std::string_view kSaveLogTitle = "Dateiname für Protokoll angeben";
inline constexpr std::string_view kSaveLogFilter = "Text Dokumente (*.txt)";
// The error when the log file's folder cannot be made.
inline constexpr std::string_view kCannotCreateFolder = "Verzeichnis kann nicht erstellt werden";

}  // namespace konnexa::texts

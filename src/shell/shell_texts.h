#pragma once

#include <string_view>

namespace konnexa::shell_texts {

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

}  // namespace konnexa::shell_texts

#pragma once

#include <string>
#include <string_view>

// The options page's designed texts; the seconds and the file name are replaced when the page
// is prepared.
namespace konnexa::texts {

inline constexpr std::string_view kIntervalLabel =
    "Zeitvorgabe für Automatisch Aktualisieren in Sekunden";
inline constexpr std::string_view kIntervalHint = "Zeitvorgabe in Sekunden";
// "Senkunden" is kept on purpose: the page has always shown it until it is prepared.
inline constexpr std::string_view kDesignedSecondsText = "Senkunden";
inline constexpr std::string_view kLogFileLabel = "Protokoll \"Verbindungen\" speichern unter :";
inline constexpr std::string_view kDesignedLogFileText = "Edit1";
inline constexpr std::string_view kLogFileHint = "Dateiname für die Protokoll-Datei";
inline constexpr std::string_view kChooseLogFileButton = "...";

// The seconds beside the interval's track bar.
inline std::string SecondsText(std::string_view seconds) {
    return std::string(seconds) + " Sekunden";
}

}  // namespace konnexa::texts

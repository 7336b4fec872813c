#pragma once

#include <string>
#include <string_view>

// What the program says of the system around it: its settings file, the lock against a second
// start, and files and folders that are not as they should be. The window's messages on
// standard error start with "konnexa: ".
namespace konnexa::texts {

// The settings file.
inline std::string SettingsUnreadable(std::string_view path, std::string_view error) {
    return "konnexa: Die Einstellungsdatei \"" + std::string(path) +
           "\" kann nicht gelesen werden: " + std::string(error) +
           "; sie wird nicht überschrieben.\n";
}
inline constexpr std::string_view kNoUserFolder =
    "konnexa: Kein Benutzerordner bekannt; die Einstellungen werden nicht gespeichert.\n";
inline std::string SettingsReadOnly(std::string_view path) {
    return "konnexa: Die Einstellungsdatei \"" + std::string(path) +
           "\" ist schreibgeschützt; die Einstellungen werden nicht gespeichert.\n";
}
inline std::string SettingsUnwritable(std::string_view path, std::string_view error) {
    return "konnexa: Die Einstellungsdatei \"" + std::string(path) +
           "\" kann nicht geschrieben werden: " + std::string(error) + "\n";
}

// The lock against a second start; "%1" and "%2" are replaced by the problem's details.
inline constexpr std::string_view kLockUnavailable =
    "Konnexa: Die Sperre gegen einen zweiten Start ist nicht verfügbar (%1). Das Programm läuft "
    "ohne sie.";
inline constexpr std::string_view kRunningInstanceSilent =
    "Konnexa läuft bereits, antwortet aber nicht.";
inline constexpr std::string_view kSecondStartUnreachable =
    "Konnexa: Ein zweiter Start kann dieses Programm nicht erreichen (%1: %2).";

// Why a folder or lock file is not taken; each follows its path and ": ".
inline constexpr std::string_view kFolderIsLink = "ist eine Verknüpfung";
inline constexpr std::string_view kFolderOfOtherUser = "gehört einem anderen Benutzer";
inline constexpr std::string_view kFolderOpenToOthers = "ist auch anderen Benutzern zugänglich";
inline constexpr std::string_view kLockNotUsersFile = "keine Datei dieses Benutzers";
inline constexpr std::string_view kLockKeepsBeingReplaced = "wird laufend ersetzt";
inline constexpr std::string_view kLockFolderShared =
    "kein Ordner, den nur dieser Benutzer beschreiben darf";
inline constexpr std::string_view kRuntimeFolderNotAbsolute = "kein absoluter Pfad";

// Why a file is not read.
inline constexpr std::string_view kNotARegularFile = "keine gewöhnliche Datei";
inline std::string LargerThan(std::string_view mebibytes) {
    return "größer als " + std::string(mebibytes) + " MiB";
}
inline constexpr std::string_view kUnknownError = "unbekannter Fehler";

// Why a file is not replaced.
inline constexpr std::string_view kForeignLinkInSharedFolder =
    "die Verknüpfung gehört einem anderen Benutzer und liegt in einem Ordner, in den alle "
    "schreiben dürfen; ihr wird nicht gefolgt";
inline constexpr std::string_view kOwnedByAnotherUser =
    "die Datei gehört einem anderen Benutzer und wird nicht ersetzt";
// A system error without a text of its own.
inline std::string ErrorNumber(std::string_view code) {
    return "Fehler " + std::string(code);
}

}  // namespace konnexa::texts

#pragma once

#include <string>
#include <string_view>

// The usage counting's words: the captions of what has no program, and what the usage
// database says of itself. Its messages stand alone; the window shows them, konnexa-log writes
// them after its prefix.
namespace konnexa::texts {

// How the program keys without a program read: the endpoints the system tells no owner of,
// and the traffic no endpoint could take.
inline constexpr std::string_view kUsageProgramSystemCaption = "System / unbekannt";
inline constexpr std::string_view kUsageProgramUnassignedCaption = "nicht zugeordnet";

// The usage database's failures, each a sentence or two.
inline std::string UsageFolderNotCreated(std::string_view folder, std::string_view error) {
    return "Der Ordner \"" + std::string(folder) +
           "\" für die Verbrauchsdatenbank kann nicht angelegt werden: " + std::string(error) + ".";
}
inline std::string UsageDatabaseNewer(std::string_view file, std::string_view fileSchema,
                                      std::string_view knownSchema) {
    return "Die Verbrauchsdatenbank \"" + std::string(file) +
           "\" stammt von einer neueren Version von Konnexa (Schema " + std::string(fileSchema) +
           ", diese Version kennt Schema " + std::string(knownSchema) + ") und bleibt unverändert.";
}
inline std::string UsageDatabaseNotMovedAside(std::string_view file, std::string_view error) {
    return "Die Verbrauchsdatenbank \"" + std::string(file) +
           "\" ist beschädigt und kann nicht beiseitegelegt werden: " + std::string(error) + ".";
}
inline std::string UsageDatabaseMovedAside(std::string_view file, std::string_view aside) {
    return "Die Verbrauchsdatenbank \"" + std::string(file) +
           "\" war beschädigt und liegt jetzt unter \"" + std::string(aside) +
           "\". Der Verbrauch wird in einer neuen Datenbank gezählt.";
}
inline std::string UsageDatabaseLocked(std::string_view file) {
    return "Die Verbrauchsdatenbank \"" + std::string(file) +
           "\" ist von einem anderen Programm gesperrt.";
}
inline std::string UsageDatabaseDamaged(std::string_view file, std::string_view error) {
    return "Die Verbrauchsdatenbank \"" + std::string(file) +
           "\" ist beschädigt: " + std::string(error) + ".";
}
inline std::string UsageDatabaseDiskFull(std::string_view file) {
    return "Die Verbrauchsdatenbank \"" + std::string(file) +
           "\" kann nicht geschrieben werden: Der Datenträger ist voll.";
}
inline std::string UsageDatabaseUnwritable(std::string_view file, std::string_view error) {
    return "Die Verbrauchsdatenbank \"" + std::string(file) +
           "\" kann nicht geschrieben werden: " + std::string(error) + ".";
}
inline std::string UsageDatabaseUnreadable(std::string_view file, std::string_view error) {
    return "Die Verbrauchsdatenbank \"" + std::string(file) +
           "\" kann nicht gelesen werden: " + std::string(error) + ".";
}
inline std::string UsageLockNotOpened(std::string_view file, std::string_view error) {
    return "Die Sperrdatei \"" + std::string(file) +
           "\" der Verbrauchsdatenbank kann nicht angelegt werden: " + std::string(error) + ".";
}
// A second program of the user counts for its own display while the first one writes.
inline constexpr std::string_view kUsageRecordedElsewhere =
    "Der Verbrauch wird von einem anderen laufenden Programm gespeichert; dieses übernimmt, "
    "sobald jenes endet.";

// The page "Verbrauch": its caption, its table's columns, its charts and its hint.
inline constexpr std::string_view kUsagePageCaption = "Verbrauch";
inline constexpr std::string_view kUsageColumns[] = {
    "Programm", "Jetzt gesendet", "Jetzt empfangen", "Heute", "Diese Woche", "Dieser Monat"};
inline constexpr std::string_view kUsageAllPrograms = "Alle Programme";
inline std::string UsageHoursChartTitle(std::string_view program) {
    return "Heute je Stunde: " + std::string(program);
}
inline std::string UsageDaysChartTitle(std::string_view program) {
    return "Dieser Monat je Tag: " + std::string(program);
}
inline constexpr std::string_view kUsageUdpHint =
    "Gezählt wird TCP. UDP-Verkehr zeigt keine Zahl: Das System führt für UDP keine Bytezähler.";
inline constexpr std::string_view kUsageNotKeptHint =
    "Der Verbrauch wird in diesem Lauf nicht gespeichert.";
inline constexpr std::string_view kUsageWithoutEndsHint =
    "Eine geschlossene Verbindung zählt mit den Zahlen ihrer letzten Aktualisierung.";

// What follows a failure of the running count: the numbers wait for the database to come
// back, or the database is given up until the program ends.
inline constexpr std::string_view kUsageKeptForLater =
    " Die Zahlen werden behalten und später geschrieben.";
inline constexpr std::string_view kUsageNotKeptUntilEnd =
    " Der Verbrauch wird bis zum Ende des Programms nicht gespeichert.";

}  // namespace konnexa::texts

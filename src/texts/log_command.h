/*
 * German texts of the konnexa-log command: the prefix of its messages, builders of its
 * command-line errors, its --help text, the failures of a run and the --stats line. Each builder
 * takes the offending option, value, address or file as a string_view, already formatted by the
 * caller, and only concatenates it into a new std::string. Nothing here writes or decides; the
 * caller chooses which message applies, puts the prefix in front and handles line ends.
 */
#pragma once

#include <string>
#include <string_view>

// konnexa-log's messages and help. Its messages on standard error start with the program's name.
namespace konnexa::texts {

// Ends in a blank so a message can follow it directly, e.g. "konnexa-log: Die Option --count
// braucht einen Wert."; the messages therefore start with a capital letter and do not repeat the
// name.
inline constexpr std::string_view kLogCommandPrefix = "konnexa-log: ";

// The errors of its command line (after the prefix; the usage follows).
inline std::string OptionNeedsValue(std::string_view option) {
    // The option goes in unquoted, as the caller spells it, e.g. "--interval". The value builders
    // below quote what the user typed instead, so an empty value still shows as "".
    return "Die Option " + std::string(option) + " braucht einen Wert.";
}
inline std::string OptionTakesNoValue(std::string_view option) {
    return "Die Option " + std::string(option) + " nimmt keinen Wert.";
}
// Covers an option repeated on the command line; the help text names --pid, --port and --state as
// the options that may repeat.
inline std::string OptionGivenTwice(std::string_view option) {
    return "Die Option " + std::string(option) + " darf nur einmal angegeben werden.";
}
// InvalidInterval("0") gives: Ungültiges Intervall "0": erwartet wird eine Zahl von Sekunden,
// mindestens 0.1. The lower bound named here matches the one in kLogCommandUsage; if either
// changes, the other must change with it.
inline std::string InvalidInterval(std::string_view value) {
    return "Ungültiges Intervall \"" + std::string(value) +
           "\": erwartet wird eine Zahl von Sekunden, mindestens 0.1.";
}
// InvalidCount, InvalidResolveWait and InvalidPid all accept 0 in their wording, unlike the
// interval, whose minimum is 0.1.
inline std::string InvalidCount(std::string_view value) {
    return "Ungültige Anzahl \"" + std::string(value) + "\": erwartet wird eine ganze Zahl ab 0.";
}
inline std::string InvalidResolveWait(std::string_view value) {
    return "Ungültige Wartezeit \"" + std::string(value) +
           "\": erwartet wird eine Zahl von Sekunden ab 0.";
}
// --output, --database and --metrics-file each have a fixed text that asks for a file name,
// instead of the generic OptionNeedsValue.
inline constexpr std::string_view kOutputNeedsFileName =
    "Die Option --output braucht einen Dateinamen.";
// The three format names are the lower-case words listed under --format in the help text.
inline std::string UnknownFormat(std::string_view value) {
    return "Unbekanntes Format \"" + std::string(value) + "\": erwartet wird text, csv oder json.";
}
inline std::string InvalidPid(std::string_view value) {
    return "Ungültige Prozess-ID \"" + std::string(value) +
           "\": erwartet wird eine ganze Zahl ab 0.";
}
// The range 0 to 65535 in this message is the full range of a 16-bit port number.
inline std::string InvalidPort(std::string_view value) {
    return "Ungültiger Port \"" + std::string(value) +
           "\": erwartet wird eine ganze Zahl von 0 bis 65535.";
}
// The TCP states are spelled in German capitals, as on the --state line of the help text, and the
// message also allows the state's number from 1 to 12.
inline std::string UnknownState(std::string_view value) {
    return "Unbekannter Status \"" + std::string(value) +
           "\": erwartet wird ein TCP-Status wie HERGESTELLT oder ABHÖREN, oder seine Nummer von 1 "
           "bis 12.";
}
// UnknownOption and UnexpectedArgument both quote the whole argument. The second states that
// konnexa-log takes options only and no bare words.
inline std::string UnknownOption(std::string_view argument) {
    return "Unbekannte Option \"" + std::string(argument) + "\".";
}
inline std::string UnexpectedArgument(std::string_view argument) {
    return "Unerwartetes Argument \"" + std::string(argument) +
           "\": konnexa-log erwartet nur Optionen.";
}
// Fixed texts for option pairs: one option is valid only together with another, or the two exclude
// each other. They name both options, so they take no parameter.
inline constexpr std::string_view kReplaceNeedsOutput =
    "Die Option --replace gilt nur zusammen mit --output.";
inline constexpr std::string_view kNoPresentNeedsEvents =
    "Die Option --no-present gilt nur zusammen mit --events.";
inline constexpr std::string_view kByProcessExcludesEvents =
    "Die Optionen --by-process und --events schließen sich aus.";
// The message lists all three accepted shapes with examples: a date, a local date and time, and a
// count of days or hours back.
inline std::string InvalidUsageTime(std::string_view value) {
    return "Ungültige Zeit \"" + std::string(value) +
           "\": erwartet wird ein Datum wie 2026-12-24, eine Ortszeit wie 2026-12-24T18:30 oder "
           "eine Zahl von Tagen oder Stunden zurück wie -7d, -12h.";
}
// The period names are English (hour, day, month), as they appear under --by in the help text.
inline std::string UnknownUsagePeriod(std::string_view value) {
    return "Unbekannter Zeitraum \"" + std::string(value) +
           "\": erwartet wird hour, day oder month.";
}
inline constexpr std::string_view kDatabaseNeedsFileName =
    "Die Option --database braucht einen Dateinamen.";
// The range 1 to 36500 comes from this message and must match the parser's check; the help text
// gives the default of 400.
inline std::string InvalidKeepDays(std::string_view value) {
    return "Ungültige Anzahl von Tagen \"" + std::string(value) +
           "\": erwartet wird eine ganze Zahl von 1 bis 36500.";
}
inline constexpr std::string_view kDatabaseNeedsUsageOrRecord =
    "Die Option --database gilt nur zusammen mit --usage oder --record.";
inline constexpr std::string_view kKeepDaysNeedsRecord =
    "Die Option --keep-days gilt nur zusammen mit --record.";
// Both examples in the message use port 9100, the same as the --metrics-listen line of the help
// text. IPv6 addresses must be written in square brackets so that their colons are not read as the
// port separator.
inline std::string InvalidListenAddress(std::string_view value) {
    return "Ungültige Adresse \"" + std::string(value) +
           "\": erwartet wird ADRESSE:PORT mit einer IPv4-Adresse wie 127.0.0.1:9100 oder einer "
           "IPv6-Adresse in eckigen Klammern wie [::1]:9100.";
}
inline constexpr std::string_view kMetricsFileNeedsFileName =
    "Die Option --metrics-file braucht einen Dateinamen.";
// 0 is in range here. The help text sends every program beyond the top N into the "other" entry.
inline std::string InvalidMetricsPrograms(std::string_view value) {
    return "Ungültige Anzahl von Programmen \"" + std::string(value) +
           "\": erwartet wird eine ganze Zahl von 0 bis 1000.";
}
inline constexpr std::string_view kMetricsProgramsNeedsMetrics =
    "Die Option --metrics-programs gilt nur zusammen mit --metrics-listen oder --metrics-file.";
// A pair for options tied to --usage. For example, OptionOnlyWithUsage("--since") gives: Die
// Option --since gilt nur zusammen mit --usage.
inline std::string OptionNotWithUsage(std::string_view option) {
    return "Die Option " + std::string(option) + " gilt nicht zusammen mit --usage.";
}
inline std::string OptionOnlyWithUsage(std::string_view option) {
    return "Die Option " + std::string(option) + " gilt nur zusammen mit --usage.";
}

// What --help writes.
inline constexpr std::string_view kLogCommandUsage =
    "Aufruf: konnexa-log [Optionen]\n"
    "Schreibt die Verbindungsliste nach jeder Aktualisierung als Protokollblock.\n"
    "\n"
    "  --interval SEKUNDEN      Zeit vom Beginn einer Aktualisierung bis zum Beginn\n"
    "                           der nächsten (ab 0.1, Vorgabe 1)\n"
    "  --count N                Anzahl der Aktualisierungen (Vorgabe 1, mit\n"
    "                           --interval oder --events 0; 0 = bis zum Abbruch)\n"
    "  --numeric                Adressen und Ports als Zahlen (keine Namen auflösen)\n"
    "  --established            nur hergestellte TCP-Verbindungen\n"
    "  --no-udp                 keine UDP-Endpunkte\n"
    "  --no-ipv6                keine IPv6-Endpunkte (TCPv6, UDPv6)\n"
    "  --resolve-wait SEKUNDEN  Wartezeit auf Rechnernamen vor jedem Block\n"
    "                           (Vorgabe 2)\n"
    "  --output DATEI           Blöcke an DATEI anhängen statt auf die\n"
    "                           Standardausgabe\n"
    "  --replace                mit --output: DATEI für jeden Block neu anlegen\n"
    "  --format FORMAT          text (Vorgabe): Blöcke in festen Spalten; csv: eine\n"
    "                           Kopfzeile, dann eine Zeile je Endpunkt (RFC 4180);\n"
    "                           json: ein JSON-Objekt je Endpunkt und Zeile\n"
    "  --events                 statt ganzer Blöcke ein Eintrag je Änderung (opened,\n"
    "                           changed, closed; zuerst present je Endpunkt)\n"
    "  --no-present             mit --events: keine present-Einträge\n"
    "  --by-process             je Prozess ein Eintrag: Zahl der Verbindungen,\n"
    "                           abhörenden und UDP-Endpunkte, TCP-Datenverkehr\n"
    "                           (Bytes, Bytes/s)\n"
    "  --pid N                  nur Endpunkte des Prozesses N\n"
    "  --port N                 nur Endpunkte mit lokalem oder entferntem Port N\n"
    "  --state STATUS           nur TCP-Endpunkte in diesem Status (HERGESTELLT,\n"
    "                           ABHÖREN, ... oder die Nummer 1 bis 12)\n"
    "                           --pid, --port und --state dürfen mehrfach stehen;\n"
    "                           sie wählen nur aus, was geschrieben wird\n"
    "  --stats                  nach jeder Aktualisierung eine Zeile auf die\n"
    "                           Standardfehlerausgabe\n"
    "  --record                 beim Protokollieren den TCP-Verbrauch je Programm\n"
    "                           zählen und einmal je Minute und am Ende in die\n"
    "                           Verbrauchsdatenbank schreiben (UDP hat keine\n"
    "                           Bytezahlen)\n"
    "  --keep-days N            mit --record: Verbrauch N Tage aufbewahren\n"
    "                           (Vorgabe 400)\n"
    "\n"
    "  --usage                  statt der Verbindungsliste den gespeicherten\n"
    "                           Verbrauch je Programm (gesendete und empfangene\n"
    "                           Bytes); mit --format als text, csv oder json\n"
    "  --since ZEIT             mit --usage: ab ZEIT (Ortszeit: 2026-12-24,\n"
    "                           2026-12-24T18:30; oder zurück: -7d Tage ab\n"
    "                           Mitternacht, -12h Stunden ab der vollen Stunde)\n"
    "  --until ZEIT             mit --usage: bis vor ZEIT (Form wie bei --since)\n"
    "  --by ZEITRAUM            mit --usage: Summen je hour, day oder month statt\n"
    "                           einer Summe je Programm für die ganze Zeit\n"
    "  --database DATEI         mit --usage oder --record: diese\n"
    "                           Verbrauchsdatenbank statt der im Datenordner des\n"
    "                           Benutzers\n"
    "\n"
    "  --metrics-listen ADRESSE:PORT\n"
    "                           die Zahlen jeder Aktualisierung für Prometheus\n"
    "                           unter http://ADRESSE:PORT/metrics bereitstellen\n"
    "                           (127.0.0.1:9100 oder [::1]:9100; läuft bis zum\n"
    "                           Abbruch, wenn --count fehlt)\n"
    "  --metrics-file DATEI     dieselben Zahlen nach jeder Aktualisierung in DATEI\n"
    "                           schreiben (ersetzt sie jeweils ganz), etwa für den\n"
    "                           Textfile-Collector des node_exporter\n"
    "  --metrics-programs N     die N Programme mit dem meisten TCP-Verkehr mit\n"
    "                           eigenen Zahlen, die übrigen als \"other\"\n"
    "                           (Vorgabe 20)\n"
    "\n"
    "  --help                   diese Hilfe\n"
    "  --version                Versionsnummer\n"
    "\n"
    "Rückgabewerte: 0 alles geschrieben oder der Leser der Ausgabe gegangen,\n"
    "1 Ausgabe nicht schreibbar, Verbrauchsdatenbank nicht lesbar oder Adresse von\n"
    "--metrics-listen nicht belegbar,\n"
    "2 falscher Aufruf.\n";

// The failures of a run (after the prefix, each a line of its own).
inline constexpr std::string_view kNetworkLayerFailed =
    "Die Netzwerkschnittstelle konnte nicht gestartet werden.";
// The error text follows ": " with no final period and no line end. Passing kStandardOutputClosed
// gives: Die Standardausgabe kann nicht geschrieben werden: sie ist geschlossen
inline std::string StandardOutputFailed(std::string_view error) {
    return "Die Standardausgabe kann nicht geschrieben werden: " + std::string(error);
}
// Why standard output cannot be written when the program was started with it closed.
inline constexpr std::string_view kStandardOutputClosed = "sie ist geschlossen";
// The report of the kept usage.
inline constexpr std::string_view kSinceNotBeforeUntil =
    "Die Zeit von --since muss vor der von --until liegen.";
// The message names --database as the way around a missing user data folder.
inline constexpr std::string_view kNoUserDataFolder =
    "Der Datenordner des Benutzers ist unbekannt; --database nennt die Verbrauchsdatenbank.";
// The metrics server.
inline std::string MetricsListenFailed(std::string_view address) {
    // The message names both possible causes, a port already taken or an address that is not this
    // machine's, in one text, and the address goes in as given.
    return "Auf " + std::string(address) +
           " kann nicht gelauscht werden: der Port ist schon belegt, oder die Adresse gehört "
           "nicht zu diesem Rechner.";
}
// A fixed text that gives the HTTP library's lack of IPv6 as the reason, so the caller adds no
// address.
inline constexpr std::string_view kMetricsNoIpv6 =
    "Dieses konnexa-log kann Metriken nur auf IPv4-Adressen bereitstellen: seiner "
    "HTTP-Bibliothek fehlt IPv6.";
// A warning that names the address the metrics are served on.
inline std::string MetricsReadableByAnyone(std::string_view address) {
    return "Die Metriken auf " + std::string(address) +
           " sind für jeden lesbar, der diesen Port erreicht.";
}
// The file name is quoted and the error follows ": " without an end mark, in the same shape as
// StandardOutputFailed.
inline std::string OutputFileFailed(std::string_view file, std::string_view error) {
    return "Die Datei \"" + std::string(file) +
           "\" kann nicht geschrieben werden: " + std::string(error);
}

// The line --stats writes after each refresh.
inline std::string RefreshStatsLine(std::string_view block, std::string_view milliseconds,
                                    std::string_view rows, std::string_view added,
                                    std::string_view removed) {
    // Unlike the message builders above it, this line ends in its own "\n". RefreshStatsLine("3",
    // "12", "40", "2", "1") gives: Aktualisierung 3: 12 ms, 40 Zeilen, 2 neu, 1 entfernt
    return "Aktualisierung " + std::string(block) + ": " + std::string(milliseconds) + " ms, " +
           std::string(rows) + " Zeilen, " + std::string(added) + " neu, " + std::string(removed) +
           " entfernt\n";
}

}  // namespace konnexa::texts

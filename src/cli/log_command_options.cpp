#include "cli/log_command_options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

namespace konnexa {

namespace {

// A decimal number of seconds; a comma is accepted for the decimal point as Germans write it.
std::optional<double> ParseSeconds(std::string_view text) {
    std::string normalized(text);
    for (char& c : normalized) {
        if (c == ',') {
            c = '.';
        }
    }
    double value = 0;
    const char* end = normalized.data() + normalized.size();
    const auto [stop, error] = std::from_chars(normalized.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<long> ParseCount(std::string_view text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::variant<LogCommandOptions, LogCommandError> ParseLogCommandLine(
    std::span<const std::string_view> arguments) {
    LogCommandOptions options;
    bool replaceGiven = false;
    bool countGiven = false;
    bool intervalGiven = false;
    // Options that hold one value: given twice, one of the two would be dropped unseen.
    std::set<std::string_view> singleValuesGiven;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        if (argument.starts_with("--")) {
            if (const auto equals = argument.find('='); equals != std::string_view::npos) {
                name = argument.substr(0, equals);
                inlineValue = argument.substr(equals + 1);
            }
        }

        const bool takesValue = name == "--interval" || name == "--count" ||
                                name == "--resolve-wait" || name == "--output" ||
                                name == "--format" || name == "--pid" || name == "--port" ||
                                name == "--state";
        std::string_view value;
        if (takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                return LogCommandError{"Die Option " + std::string(name) + " braucht einen Wert."};
            }
        } else if (inlineValue) {
            return LogCommandError{"Die Option " + std::string(name) + " nimmt keinen Wert."};
        }
        const bool singleValue = name == "--interval" || name == "--count" ||
                                 name == "--resolve-wait" || name == "--output" ||
                                 name == "--format";
        if (singleValue && !singleValuesGiven.insert(name).second) {
            return LogCommandError{"Die Option " + std::string(name) +
                                   " darf nur einmal angegeben werden."};
        }

        if (name == "--interval") {
            const auto seconds = ParseSeconds(value);
            if (!seconds || *seconds < 0.1) {
                return LogCommandError{"Ungültiges Intervall \"" + std::string(value) +
                                       "\": erwartet wird eine Zahl von Sekunden, mindestens 0.1."};
            }
            options.intervalSeconds = *seconds;
            intervalGiven = true;
        } else if (name == "--count") {
            const auto count = ParseCount(value);
            if (!count) {
                return LogCommandError{"Ungültige Anzahl \"" + std::string(value) +
                                       "\": erwartet wird eine ganze Zahl ab 0."};
            }
            options.count = *count;
            countGiven = true;
        } else if (name == "--resolve-wait") {
            const auto seconds = ParseSeconds(value);
            if (!seconds || *seconds < 0) {
                return LogCommandError{"Ungültige Wartezeit \"" + std::string(value) +
                                       "\": erwartet wird eine Zahl von Sekunden ab 0."};
            }
            options.resolveWaitSeconds = *seconds;
        } else if (name == "--output") {
            if (value.empty()) {
                return LogCommandError{"Die Option --output braucht einen Dateinamen."};
            }
            options.outputFile = std::string(value);
        } else if (name == "--format") {
            if (value == "text") {
                options.format = LogFormat::Text;
            } else if (value == "csv") {
                options.format = LogFormat::Csv;
            } else if (value == "json") {
                options.format = LogFormat::Json;
            } else {
                return LogCommandError{"Unbekanntes Format \"" + std::string(value) +
                                       "\": erwartet wird text, csv oder json."};
            }
        } else if (name == "--pid") {
            const auto pid = ParseNumber<std::uint32_t>(value);
            if (!pid) {
                return LogCommandError{"Ungültige Prozess-ID \"" + std::string(value) +
                                       "\": erwartet wird eine ganze Zahl ab 0."};
            }
            options.filter.pids.push_back(*pid);
        } else if (name == "--port") {
            const auto port = ParseNumber<std::uint16_t>(value);
            if (!port) {
                return LogCommandError{"Ungültiger Port \"" + std::string(value) +
                                       "\": erwartet wird eine ganze Zahl von 0 bis 65535."};
            }
            options.filter.ports.push_back(*port);
        } else if (name == "--state") {
            const auto state = ParseTcpState(value);
            if (!state) {
                return LogCommandError{
                    "Unbekannter Status \"" + std::string(value) +
                    "\": erwartet wird ein TCP-Status wie HERGESTELLT oder ABHÖREN, oder seine "
                    "Nummer von 1 bis 12."};
            }
            options.filter.states.push_back(*state);
        } else if (name == "--events") {
            options.events = true;
        } else if (name == "--no-present") {
            options.noPresent = true;
        } else if (name == "--by-process") {
            options.byProcess = true;
        } else if (name == "--numeric") {
            options.numeric = true;
        } else if (name == "--established") {
            options.established = true;
        } else if (name == "--no-udp") {
            options.noUdp = true;
        } else if (name == "--no-ipv6") {
            options.noIpv6 = true;
        } else if (name == "--replace") {
            options.replace = true;
            replaceGiven = true;
        } else if (name == "--stats") {
            options.stats = true;
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else {
            return LogCommandError{"Unbekannte Option \"" + std::string(argument) + "\"."};
        }
    }

    if (replaceGiven && options.outputFile.empty()) {
        return LogCommandError{"Die Option --replace gilt nur zusammen mit --output."};
    }
    if (options.noPresent && !options.events) {
        return LogCommandError{"Die Option --no-present gilt nur zusammen mit --events."};
    }
    if (options.byProcess && options.events) {
        return LogCommandError{"Die Optionen --by-process und --events schließen sich aus."};
    }
    if ((options.events || intervalGiven) && !countGiven) {
        // A journal of changes, and a log at a chosen interval, go on until they are stopped.
        options.count = 0;
    }
    return options;
}

std::string LogCommandUsage() {
    return "Aufruf: konnexa-log [Optionen]\n"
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
           "  --help                   diese Hilfe\n"
           "  --version                Versionsnummer\n"
           "\n"
           "Rückgabewerte: 0 alles geschrieben oder der Leser der Ausgabe gegangen,\n"
           "1 Ausgabe nicht schreibbar, 2 falscher Aufruf.\n";
}

}  // namespace konnexa

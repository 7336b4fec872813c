#pragma once

#include <string>
#include <string_view>

// The logs' words: the text journal of changes and the blocks of processes. The connection
// blocks' titles are the page commands' hints; their columns are the connection page's.
namespace konnexa::texts {

// The events of the journal.
inline constexpr std::string_view kEventPresent = "vorhanden";
inline constexpr std::string_view kEventOpened = "geöffnet";
inline constexpr std::string_view kEventChanged = "geändert";
inline constexpr std::string_view kEventClosed = "geschlossen";
// A changed endpoint's detail: the state it had; a closed one's: how long it was seen.
inline std::string EarlierStateText(std::string_view state) {
    return "vorher " + std::string(state);
}
inline std::string SeenForText(std::string_view seconds) {
    return "nach " + std::string(seconds);
}

// The columns of a block of processes before the traffic columns: their connections, their
// listening endpoints, their UDP endpoints, and the endpoints waiting out closed connections
// (those only on the line without a process).
inline constexpr std::string_view kProcessConnectionsColumn = "Verbindungen";
inline constexpr std::string_view kProcessListenersColumn = "Abhörend";
inline constexpr std::string_view kProcessUdpColumn = "UDP";
inline constexpr std::string_view kProcessTimeWaitColumn = "Wartend";
// The title of a block of processes.
inline constexpr std::string_view kProcessBlockTitle = "Prozess Tabelle";

// The report of the kept usage: its title names the span asked for (local times, each empty
// when not given); its columns are the period, the bytes each way and the program.
inline std::string UsageReportTitle(std::string_view since, std::string_view until) {
    std::string title = "Verbrauch";
    if (!since.empty()) {
        title += " seit " + std::string(since);
    }
    if (!until.empty()) {
        title += " bis vor " + std::string(until);
    }
    if (since.empty() && until.empty()) {
        title += " insgesamt";
    }
    return title;
}
inline constexpr std::string_view kUsagePeriodColumn = "Zeitraum";
inline constexpr std::string_view kUsageSentColumn = "Gesendet (Byte)";
inline constexpr std::string_view kUsageReceivedColumn = "Empfangen (Byte)";
inline constexpr std::string_view kUsageProgramColumn = "Programm";

}  // namespace konnexa::texts

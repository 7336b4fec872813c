#pragma once

#include <string>
#include <vector>

namespace konnexa {

class IniFile;

// The designed width of each traffic column: room for a count in the billions and its rate.
inline constexpr int kDesignedTrafficColumnWidth = 200;

// The connection page's own options, kept in a section of their own so that the window's
// section stays as it always was.
struct ConnectionViewSettings {
    bool highlightChanges = true;
    std::string filterText;
    bool showTraffic = false;
    // Widths of the sent and received columns; an entry of 0 or less keeps the designed one.
    std::vector<int> trafficColumnWidths;
    // IPv6 endpoints are rows of the list beside the IPv4 ones.
    bool showIpv6 = true;
    // The page shows one line per process, which opens to its rows.
    bool groupByProcess = false;

    // Everything as designed: the page looks as it does without these options.
    bool AsDesigned() const;
};

inline constexpr const char* kConnectionViewSection = "Verbindungen";

// Every key with its default when missing or not a number.
ConnectionViewSettings ReadConnectionViewSettings(const IniFile& file);

// Replaces the section by these values; a file that never had the section gets none while
// everything is as designed, so that it stays as it was without these options. Write it
// before the window's section, which goes last.
void WriteConnectionViewSettings(IniFile& file, const ConnectionViewSettings& settings);

}  // namespace konnexa

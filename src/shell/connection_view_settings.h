#pragma once

#include <string>
#include <vector>

namespace konnexa {

class IniFile;

// The connection page's own options, kept in a section of their own so that the window's
// section stays as it always was.
struct ConnectionViewSettings {
    bool highlightChanges = true;
    std::string filterText;
    bool showTraffic = false;
    // Widths of the sent and received columns; an entry of 0 or less keeps the designed one.
    std::vector<int> trafficColumnWidths;
};

inline constexpr const char* kConnectionViewSection = "Verbindungen";

// Every key with its default when missing or not a number.
ConnectionViewSettings ReadConnectionViewSettings(const IniFile& file);

// Replaces the section by these values. Write it before the window's section, which goes last.
void WriteConnectionViewSettings(IniFile& file, const ConnectionViewSettings& settings);

}  // namespace konnexa

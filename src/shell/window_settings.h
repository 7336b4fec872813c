#pragma once

#include <cstdint>
#include <string>

namespace konnexa {

class IniFile;

// The window's settings as the section "MainForm" of the settings file holds them.
struct MainFormSettings {
    std::string bounds;  // "left;top;width;height;state;"
    bool showStatusBar = true;
    bool showTrayIcon = false;
    bool showByName = true;
    bool showUdp = true;
    bool showAllEndpoints = true;
    bool autoRefresh = false;
    bool autoSave = false;
    bool autoHint = true;
    bool appendFile = false;  // true: every save recreates the log file
    std::int32_t action = 0;
    std::uint32_t interval = 1000;  // milliseconds, as read; the window raises it to 500
    std::string lastFile;
    std::string listViewColumns;  // one width and ";" per column
};

inline constexpr const char* kMainFormSection = "MainForm";

// Every key of the section, each with its default when missing or not a number.
MainFormSettings ReadMainFormSettings(const IniFile& file);

// Replaces the section by these values, written in their fixed order as the file's last
// section.
void WriteMainFormSettings(IniFile& file, const MainFormSettings& settings);

// "left;top;width;height;state;"
std::string FormatBounds(int left, int top, int width, int height, int state);

}  // namespace konnexa

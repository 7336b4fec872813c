/*
 * Reads and writes the window's settings as the keys of one INI section, and builds the text of
 * the window's bounds. Reading takes each field from its key and falls back to what a
 * default-built MainFormSettings holds. Writing erases the section, then writes every key back in
 * a fixed order. Both functions must use the same key names, or a value written is never read
 * back.
 */
#include "shell/window_settings.h"

#include "support/ini_file.h"

namespace konnexa {

MainFormSettings ReadMainFormSettings(const IniFile& file) {
    // A default-built copy supplies each key's fallback, so the defaults are kept only in the
    // struct's initialisers.
    const MainFormSettings defaults;
    MainFormSettings s;
    const auto readBool = [&](const char* key, bool defaultValue) {
        return file.ReadBool(kMainFormSection, key, defaultValue);
    };
    // The three text keys fall back to the empty text, which is also what the struct starts with.
    s.bounds = file.ReadString(kMainFormSection, "Bounds", "");
    s.showStatusBar = readBool("ShowStatusBar", defaults.showStatusBar);
    s.showTrayIcon = readBool("ShowTrayIcon", defaults.showTrayIcon);
    s.showByName = readBool("ShowByName", defaults.showByName);
    s.showUdp = readBool("ShowUDP", defaults.showUdp);
    s.showAllEndpoints = readBool("ShowAllEndpoints", defaults.showAllEndpoints);
    s.autoRefresh = readBool("AutoRefresh", defaults.autoRefresh);
    s.autoSave = readBool("AutoSave", defaults.autoSave);
    s.autoHint = readBool("AutoHint", defaults.autoHint);
    s.appendFile = readBool("AppendFile", defaults.appendFile);
    s.action = file.ReadInteger(kMainFormSection, "Action", defaults.action);
    // Interval goes through the file as a signed 32-bit integer and is cast back to unsigned on
    // reading, so a value such as 1000 comes back unchanged.
    s.interval = static_cast<std::uint32_t>(file.ReadInteger(
        kMainFormSection, "Interval", static_cast<std::int32_t>(defaults.interval)));
    s.lastFile = file.ReadString(kMainFormSection, "LastFile", "");
    s.listViewColumns = file.ReadString(kMainFormSection, "ListView_col", "");
    return s;
}

void WriteMainFormSettings(IniFile& file, const MainFormSettings& s) {
    // The section is erased first, so it ends up holding only the keys written below, in this
    // order.
    file.EraseSection(kMainFormSection);
    file.WriteString(kMainFormSection, "Bounds", s.bounds);
    file.WriteBool(kMainFormSection, "ShowStatusBar", s.showStatusBar);
    file.WriteBool(kMainFormSection, "ShowTrayIcon", s.showTrayIcon);
    file.WriteBool(kMainFormSection, "ShowByName", s.showByName);
    file.WriteBool(kMainFormSection, "ShowUDP", s.showUdp);
    file.WriteBool(kMainFormSection, "ShowAllEndpoints", s.showAllEndpoints);
    file.WriteBool(kMainFormSection, "AutoRefresh", s.autoRefresh);
    file.WriteBool(kMainFormSection, "AutoSave", s.autoSave);
    file.WriteBool(kMainFormSection, "AutoHint", s.autoHint);
    file.WriteBool(kMainFormSection, "AppendFile", s.appendFile);
    file.WriteInteger(kMainFormSection, "Action", s.action);
    // This cast mirrors the one in ReadMainFormSettings.
    file.WriteInteger(kMainFormSection, "Interval", static_cast<std::int32_t>(s.interval));
    file.WriteString(kMainFormSection, "LastFile", s.lastFile);
    file.WriteString(kMainFormSection, "ListView_col", s.listViewColumns);
}

// Every value is followed by ';', the last one included: FormatBounds(199, 108, 782, 633, 0) gives
// "199;108;782;633;0;".
std::string FormatBounds(int left, int top, int width, int height, int state) {
    std::string text;
    for (const int value : {left, top, width, height, state}) {
        text += std::to_string(value);
        text += ';';
    }
    return text;
}

}  // namespace konnexa

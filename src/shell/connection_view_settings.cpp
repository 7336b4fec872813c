/*
 * Reads and writes the connection page's options in an INI section of their own, with each missing
 * key falling back to the page as designed. AsDesigned compares each field with those defaults.
 * WriteConnectionViewSettings relies on it to leave a file without the section untouched, and
 * otherwise erases and rewrites the whole section. The traffic widths are kept in one text, each
 * width followed by ';'.
 */
#include "shell/connection_view_settings.h"

#include "support/ini_file.h"
#include "support/text_fields.h"

namespace konnexa {
namespace {

constexpr const char* kHighlight = "HighlightChanges";
constexpr const char* kFilter = "Filter";
constexpr const char* kTraffic = "ShowTraffic";
constexpr const char* kTrafficWidths = "TrafficColumns";
constexpr const char* kIpv6 = "ShowIPv6";
constexpr const char* kGrouped = "GroupByProcess";
constexpr int kTrafficColumns = 2;

}  // namespace

bool ConnectionViewSettings::AsDesigned() const {
    if (!highlightChanges || !filterText.empty() || showTraffic || !showIpv6 || groupByProcess) {
        return false;
    }
    // An entry counts as designed when it is 0 or less or equals kDesignedTrafficColumnWidth: {0,
    // 200} passes, {0, 180} does not, and an empty vector passes too.
    for (const int width : trafficColumnWidths) {
        if (width > 0 && width != kDesignedTrafficColumnWidth) {
            return false;
        }
    }
    return true;
}

ConnectionViewSettings ReadConnectionViewSettings(const IniFile& file) {
    ConnectionViewSettings settings;
    settings.highlightChanges = file.ReadBool(kConnectionViewSection, kHighlight, true);
    settings.filterText = file.ReadString(kConnectionViewSection, kFilter, "");
    settings.showTraffic = file.ReadBool(kConnectionViewSection, kTraffic, false);
    settings.showIpv6 = file.ReadBool(kConnectionViewSection, kIpv6, true);
    settings.groupByProcess = file.ReadBool(kConnectionViewSection, kGrouped, false);
    const std::string widths = file.ReadString(kConnectionViewSection, kTrafficWidths, "");
    // A missing or empty key leaves the vector empty; otherwise exactly kTrafficColumns entries
    // are read, whatever the text holds.
    if (!widths.empty()) {
        for (int column = 0; column < kTrafficColumns; ++column) {
            settings.trafficColumnWidths.push_back(ReadIntField(widths, column, 0));
        }
    }
    return settings;
}

void WriteConnectionViewSettings(IniFile& file, const ConnectionViewSettings& settings) {
    // Once the section exists, it is rewritten even with designed values, so a return to the
    // defaults replaces the values stored earlier.
    if (settings.AsDesigned() && !file.HasSection(kConnectionViewSection)) {
        return;
    }
    file.EraseSection(kConnectionViewSection);
    file.WriteBool(kConnectionViewSection, kHighlight, settings.highlightChanges);
    file.WriteString(kConnectionViewSection, kFilter, settings.filterText);
    file.WriteBool(kConnectionViewSection, kTraffic, settings.showTraffic);
    std::string widths;
    // For example, {0, 250} gives "0;250;" and an empty vector gives an empty text, which reads
    // back as no widths.
    for (const int width : settings.trafficColumnWidths) {
        widths += std::to_string(width) + ';';
    }
    file.WriteString(kConnectionViewSection, kTrafficWidths, widths);
    file.WriteBool(kConnectionViewSection, kIpv6, settings.showIpv6);
    file.WriteBool(kConnectionViewSection, kGrouped, settings.groupByProcess);
}

}  // namespace konnexa

/*
 * Checks how the connection page's options are read from and written to the settings file's
 * "Verbindungen" section: defaults when it is missing, a round trip through the file's text, the
 * rule that designed values add no section, and hand-edited values that fall back.
 */
#include <gtest/gtest.h>

#include "shell/connection_view_settings.h"
#include "support/ini_file.h"

namespace konnexa {
namespace {

TEST(ConnectionViewSettings, AFileWithoutTheSectionGivesTheDefaults) {
    // The file has other sections but no "Verbindungen", so every field keeps its default.
    const ConnectionViewSettings settings =
        ReadConnectionViewSettings(IniFile::Parse("[MainForm]\r\nShowUDP=0\r\n"));
    EXPECT_TRUE(settings.highlightChanges);
    EXPECT_EQ(settings.filterText, "");
    EXPECT_FALSE(settings.showTraffic);
    EXPECT_TRUE(settings.trafficColumnWidths.empty());
    EXPECT_TRUE(settings.showIpv6);
    EXPECT_FALSE(settings.groupByProcess);
    // A section from before the grouped view, without its key, reads as flat.
    EXPECT_FALSE(ReadConnectionViewSettings(
                     IniFile::Parse("[Verbindungen]\r\nHighlightChanges=0\r\nShowIPv6=1\r\n"))
                     .groupByProcess);
}

TEST(ConnectionViewSettings, WrittenValuesReadBackAndLeaveOtherSectionsAlone) {
    // The two sections that are not the view's must come through the write unchanged.
    IniFile file = IniFile::Parse("[MainForm]\r\nShowUDP=0\r\n\r\n[Eigenes]\r\nA=1\r\n");
    ConnectionViewSettings written;
    written.highlightChanges = false;
    written.filterText = "Büro 8080";
    written.showTraffic = true;
    written.trafficColumnWidths = {120, 95};
    written.showIpv6 = false;
    written.groupByProcess = true;
    WriteConnectionViewSettings(file, written);

    // Parsing the written text again shows what a later start of the program would read.
    const IniFile again = IniFile::Parse(file.Text());
    const ConnectionViewSettings read = ReadConnectionViewSettings(again);
    EXPECT_FALSE(read.highlightChanges);
    EXPECT_EQ(read.filterText, "Büro 8080");
    EXPECT_TRUE(read.showTraffic);
    EXPECT_EQ(read.trafficColumnWidths, (std::vector<int>{120, 95}));
    EXPECT_FALSE(read.showIpv6);
    EXPECT_TRUE(read.groupByProcess);
    // The newer options go into "Verbindungen" only, never into "MainForm".
    EXPECT_EQ(again.Value("Verbindungen", "ShowIPv6"), "0");
    EXPECT_EQ(again.Value("Verbindungen", "GroupByProcess"), "1");
    EXPECT_EQ(again.ReadString("MainForm", "GroupByProcess", "fehlt"), "fehlt");
    EXPECT_EQ(again.ReadString("MainForm", "ShowIPv6", "fehlt"), "fehlt");
    EXPECT_EQ(again.ReadString("MainForm", "ShowUDP", "?"), "0");
    EXPECT_EQ(again.ReadString("Eigenes", "A", "?"), "1");
    // The widths are joined with a ';' after each one, the last included.
    EXPECT_EQ(again.Value("Verbindungen", "TrafficColumns"), "120;95;");
}

TEST(ConnectionViewSettings, AsDesignedTheyAddNoSectionButUpdateOneThatIsThere) {
    IniFile file = IniFile::Parse("[MainForm]\r\nShowUDP=0\r\n");
    const std::string before = file.Text();
    ConnectionViewSettings designed;
    // Widths equal to the designed width still count as designed.
    designed.trafficColumnWidths = {kDesignedTrafficColumnWidth, kDesignedTrafficColumnWidth};
    ASSERT_TRUE(designed.AsDesigned());
    WriteConnectionViewSettings(file, designed);
    // Byte for byte the same text: no empty section is added.
    EXPECT_EQ(file.Text(), before);

    IniFile edited = IniFile::Parse("[Verbindungen]\r\nShowTraffic=1\r\n");
    WriteConnectionViewSettings(edited, designed);
    // A section that is already there is overwritten with the designed values, so the stale
    // ShowTraffic=1 does not survive.
    EXPECT_FALSE(ReadConnectionViewSettings(edited).showTraffic);

    // Each case differs from the designed settings in one field, in declaration order, so each
    // field on its own must make the write add the section.
    for (const auto& changed :
         {ConnectionViewSettings{false, "", false, {}},
          ConnectionViewSettings{true, "x", false, {}}, ConnectionViewSettings{true, "", true, {}},
          ConnectionViewSettings{true, "", false, {131, 130}},
          ConnectionViewSettings{true, "", false, {}, false},
          ConnectionViewSettings{true, "", false, {}, true, true}}) {
        EXPECT_FALSE(changed.AsDesigned());
        IniFile fresh;
        WriteConnectionViewSettings(fresh, changed);
        EXPECT_TRUE(fresh.HasSection("Verbindungen"));
    }
}

TEST(ConnectionViewSettings, HandEditedValuesFallBackToTheirDefaults) {
    const ConnectionViewSettings read = ReadConnectionViewSettings(IniFile::Parse(
        "[verbindungen]\r\nhighlightchanges=abc\r\nShowTraffic=0x10\r\nTrafficColumns=80;x\r\n"));
    EXPECT_TRUE(read.highlightChanges);
    EXPECT_TRUE(read.showTraffic);
    EXPECT_EQ(read.trafficColumnWidths, (std::vector<int>{80, 0}));
}

}  // namespace
}  // namespace konnexa

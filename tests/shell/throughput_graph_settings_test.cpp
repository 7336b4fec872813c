/*
 * Tests how the throughput graph's chosen adapter is read from and written to an IniFile. Reading
 * a file without the section gives all adapters, and writing all adapters adds no section. Names
 * are stored in the form that AdapterNameAsKept gives.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/throughput_graph_settings.h"
#include "support/ini_file.h"

namespace konnexa {
namespace {

TEST(ThroughputGraphSettings, AFileWithoutTheSectionShowsAllAdapters) {
    // The CRLF line ends and the unrelated MainForm section do not count as a choice.
    const ThroughputGraphSettings settings =
        ReadThroughputGraphSettings(IniFile::Parse("[MainForm]\r\nShowUDP=0\r\n"));
    EXPECT_TRUE(settings.AsDesigned());
    EXPECT_EQ(settings.adapter, "");
}

TEST(ThroughputGraphSettings, TheChoiceReadsBackAndLeavesOtherSectionsAlone) {
    IniFile file = IniFile::Parse("[Eigenes]\r\nA=1\r\n\r\n[MainForm]\r\nShowUDP=0\r\n");
    WriteThroughputGraphSettings(file, {"Intel(R) Ethernet Connection #2"});
    // Parsing the written text again checks what the file holds, not the object in memory; the
    // adapter is not written under MainForm.
    const IniFile again = IniFile::Parse(file.Text());
    EXPECT_EQ(ReadThroughputGraphSettings(again).adapter, "Intel(R) Ethernet Connection #2");
    EXPECT_EQ(again.ReadString("Eigenes", "A", "?"), "1");
    EXPECT_EQ(again.ReadString("MainForm", "ShowUDP", "?"), "0");
    EXPECT_EQ(again.ReadString("MainForm", "Adapter", "fehlt"), "fehlt");
}

TEST(ThroughputGraphSettings, AllAdaptersAddNoSectionButUpdateOneThatIsThere) {
    IniFile file = IniFile::Parse("[MainForm]\r\nShowUDP=0\r\n");
    const std::string before = file.Text();
    // With no section present, an empty choice leaves the text exactly as it was.
    WriteThroughputGraphSettings(file, {});
    EXPECT_EQ(file.Text(), before);

    IniFile chosen = IniFile::Parse("[Durchsatz]\r\nAdapter=eth0\r\n");
    WriteThroughputGraphSettings(chosen, {});
    EXPECT_TRUE(chosen.HasSection("Durchsatz"));
    EXPECT_TRUE(ReadThroughputGraphSettings(chosen).AsDesigned());
}

// Names are kept as the file can hold them, and compared in that form.
TEST(ThroughputGraphSettings, NamesTheFileCannotHoldAsTheyAreReadBackAsKept) {
    struct Case {
        const char* name;
        const char* kept;
    };
    const Case cases[] = {
        {"eth0", "eth0"},
        {"  eth0 \t", "eth0"},
        {"WAN Miniport\r\n(IP)", "WAN Miniport  (IP)"},
        {"Netzwerkkarte für Büro", "Netzwerkkarte für Büro"},
        {" \r\n ", ""},
    };
    for (const Case& test : cases) {
        // CR and LF each become a space, so the pair gives two spaces. Surrounding blanks are
        // trimmed, and a name made only of blanks becomes empty.
        EXPECT_EQ(AdapterNameAsKept(test.name), test.kept) << test.name;
        IniFile file;
        WriteThroughputGraphSettings(file, {test.name});
        EXPECT_EQ(ReadThroughputGraphSettings(IniFile::Parse(file.Text())).adapter, test.kept)
            << test.name;
    }
}

}  // namespace
}  // namespace konnexa

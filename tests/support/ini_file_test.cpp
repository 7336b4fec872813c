#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ini_file.h"

namespace konnexa {
namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class IniFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() /
            ("konnexa_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

TEST(IniFile, FindsSectionsAndKeysWithoutRegardToCase) {
    const IniFile file = IniFile::Parse(
        "  ; a comment\r\n"
        "ignored=before any section\r\n"
        "[MainForm]\r\n"
        "   showstatusbar =  0  \r\n"
        "\r\n"
        "; Interval=7\r\n"
        "Interval=200\n"  // a line ended by LF alone
        "LastFile = /home/u/log file.txt\r\n"
        "[ Other ]\r\n"
        "Key=a = b\r\n");

    EXPECT_EQ(file.Value("mainform", "ShowStatusBar"), "0");
    EXPECT_EQ(file.Value("MAINFORM", "interval"), "200");
    EXPECT_EQ(file.Value("MainForm", "LastFile"), "/home/u/log file.txt");
    EXPECT_EQ(file.Value("other", "key"), "a = b");
    EXPECT_EQ(file.Value("MainForm", "ignored"), std::nullopt);
    EXPECT_EQ(file.Value("Missing", "Interval"), std::nullopt);
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"MainForm", "Other"}));
}

TEST(IniFile, ConvertsIntegersAndBooleans) {
    const struct {
        const char* text;
        int asInteger;  // default -1
        bool asBoolWithDefaultFalse;
        bool asBoolWithDefaultTrue;
    } cases[] = {
        {"12", 12, true, true},        {"-1", -1, true, true},    {"0", 0, false, false},
        {"2", 2, true, true},          {"0x10", 16, true, true},  {"0X10", 16, true, true},
        {"$1F", 31, true, true},       {"abc", -1, false, true},  {"", -1, false, true},
        {"0x", -1, false, true},       {"12 x", -1, false, true}, {"4294967295", -1, false, true},
        {"$FFFFFFFF", -1, true, true}, {"  7", 7, true, true},
    };
    for (const auto& c : cases) {
        IniFile file;
        file.WriteString("S", "K", c.text);
        EXPECT_EQ(file.ReadInteger("S", "K", -1), c.asInteger) << "text '" << c.text << "'";
        EXPECT_EQ(file.ReadBool("S", "K", false), c.asBoolWithDefaultFalse)
            << "text '" << c.text << "'";
        EXPECT_EQ(file.ReadBool("S", "K", true), c.asBoolWithDefaultTrue)
            << "text '" << c.text << "'";
    }
    const IniFile empty;
    EXPECT_EQ(empty.ReadInteger("S", "K", 1000), 1000);
    EXPECT_TRUE(empty.ReadBool("S", "K", true));
    EXPECT_FALSE(empty.ReadBool("S", "K", false));
    EXPECT_EQ(empty.ReadString("S", "K", "dflt"), "dflt");
}

TEST(IniFile, RewrittenSectionGoesLastAndOthersStayAsRead) {
    IniFile file = IniFile::Parse(
        "[mainform]\r\nAction=3\r\nOld=1\r\n"
        "[Tools]\r\nEditor = vi\r\njust a line\r\n"
        "[Empty]\r\n");
    file.EraseSection("MainForm");
    file.WriteBool("MainForm", "ShowUDP", true);
    file.WriteInteger("MainForm", "Interval", -1);
    file.WriteString("MainForm", "LastFile", "");
    file.WriteString("tools", "EDITOR", "nano");  // keeps the key as it was spelt

    EXPECT_EQ(file.Text(),
              "[Tools]\r\nEditor=nano\r\njust a line\r\n\r\n"
              "[Empty]\r\n\r\n"
              "[MainForm]\r\nShowUDP=1\r\nInterval=-1\r\nLastFile=\r\n\r\n");
}

TEST(IniFile, ValuesCannotAddLines) {
    IniFile file;
    file.WriteString("MainForm", "LastFile", "a\r\n[Evil]\nx=1");
    EXPECT_EQ(file.Text(), "[MainForm]\r\nLastFile=a  [Evil] x=1\r\n\r\n");
    EXPECT_EQ(IniFile::Parse(file.Text()).SectionNames(), std::vector<std::string>{"MainForm"});
}

TEST_F(IniFileOnDisk, SavesAndLoadsTheWholeFile) {
    const auto path = folder_ / "konnexa.ini";
    EXPECT_TRUE(IniFile::Load(path).SectionNames().empty()) << "a missing file is empty";

    IniFile file;
    file.WriteString("Other", "Key", "Wert mit Ümlaut");
    file.WriteInteger("MainForm", "Interval", 1500);
    ASSERT_TRUE(file.Save(path));
    EXPECT_EQ(ReadWholeFile(path), file.Text());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "konnexa.ini.new"));

    const IniFile loaded = IniFile::Load(path);
    EXPECT_EQ(loaded.Text(), file.Text());
    EXPECT_EQ(loaded.ReadString("other", "key", ""), "Wert mit Ümlaut");
}

TEST_F(IniFileOnDisk, AFailedSaveLeavesEverythingAsItWas) {
    IniFile file;
    file.WriteInteger("MainForm", "Action", 2);

    // The folder does not exist.
    EXPECT_FALSE(file.Save(folder_ / "missing" / "konnexa.ini"));

    // The name is taken by a folder that holds a file of its own.
    const auto blocked = folder_ / "blocked.ini";
    std::filesystem::create_directories(blocked);
    std::ofstream(blocked / "inside") << "keep";
    EXPECT_FALSE(file.Save(blocked));
    EXPECT_EQ(ReadWholeFile(blocked / "inside"), "keep");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "blocked.ini.new"));

    // Reading a folder gives an empty file instead of an error.
    EXPECT_TRUE(IniFile::Load(blocked).SectionNames().empty());
}

// Symbolic links are a Linux matter: on Windows they need a privilege that users lack.
#ifndef _WIN32
TEST_F(IniFileOnDisk, SavingThroughALinkKeepsTheLink) {
    const auto real = folder_ / "real.ini";
    const auto link = folder_ / "link.ini";
    std::ofstream(real) << "[A]\r\nx=1\r\n";
    std::filesystem::create_symlink(real, link);

    IniFile file = IniFile::Load(link);
    file.WriteInteger("A", "x", 2);
    ASSERT_TRUE(file.Save(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(IniFile::Load(real).ReadInteger("A", "x", 0), 2);
}
#endif

}  // namespace
}  // namespace konnexa

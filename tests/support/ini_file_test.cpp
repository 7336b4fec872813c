/*
 * Tests IniFile in memory and on disk. In memory it covers parsing, case-insensitive lookup,
 * integer and boolean conversion, and the text layout after writes. On disk, inside the
 * IniFileOnDisk fixture's temporary folder, it covers Load and Save. Parse builds a file from
 * text, Value and the Read methods look up entries, and the Write methods and EraseSection change
 * them. Text yields what Save writes. Load reports missing, unreadable, oversized and non-regular
 * files through an optional std::error_code, while Save's result is false on success and true on
 * failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "platform/file_errors.h"
#include "platform/file_text.h"
#include "support/ini_file.h"
#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/file_access.h"
#endif

namespace konnexa {
namespace {

// Binary mode keeps line endings and encoding bytes exactly as stored, so comparisons see the raw
// file.
std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The names in a folder, sorted.
std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted so that checks do not depend on the order in which the directory lists its entries.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test an empty folder of its own under the system temporary directory and removes it
// again afterwards.
class IniFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins gtest's random seed and the current test's name, so no two tests
        // of a run share a folder.
        folder_ =
            std::filesystem::temp_directory_path() /
            ("konnexa_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything an earlier run with the same seed may have left there before the folder
        // is created afresh.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

// Lines before the first section are ignored, and ";" after optional blanks starts a comment.
// Names and values are trimmed, and only the first "=" splits a line, so "Key=a = b" gives "a =
// b". A header's name is trimmed too: "[ Other ]" is listed as "Other".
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

// Integers may be decimal, "0x"/"0X" hex or "$" hex, with leading blanks. Trailing text, a bare
// "0x" or a decimal beyond int range falls back to the default. "$FFFFFFFF" is read as a nonzero
// value, -1, as the boolean columns show. A boolean is true for any nonzero integer and takes its
// default when the text is no integer.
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
    // With no section present, every reader returns the default it was given.
    const IniFile empty;
    EXPECT_EQ(empty.ReadInteger("S", "K", 1000), 1000);
    EXPECT_TRUE(empty.ReadBool("S", "K", true));
    EXPECT_FALSE(empty.ReadBool("S", "K", false));
    EXPECT_EQ(empty.ReadString("S", "K", "dflt"), "dflt");
}

// A section that is erased and written again moves to the end, while untouched sections keep their
// lines, even those without "=". Each section is followed by one blank line. Writing an existing
// key keeps its first spelling and drops the blanks around "=". WriteBool writes 1.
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

// Each line-break character in a value becomes one blank, so "\r\n" gives two. A value therefore
// cannot open a new line or section.
TEST(IniFile, ValuesCannotAddLines) {
    IniFile file;
    file.WriteString("MainForm", "LastFile", "a\r\n[Evil]\nx=1");
    EXPECT_EQ(file.Text(), "[MainForm]\r\nLastFile=a  [Evil] x=1\r\n\r\n");
    EXPECT_EQ(IniFile::Parse(file.Text()).SectionNames(), std::vector<std::string>{"MainForm"});
}

// A missing file loads as an empty file, yet error is still set to no_such_file_or_directory, so
// callers can tell the two cases apart.
TEST_F(IniFileOnDisk, SavesAndLoadsTheWholeFile) {
    const auto path = folder_ / "konnexa.ini";
    std::error_code error;
    const auto missing = IniFile::Load(path, &error);
    ASSERT_TRUE(missing.has_value()) << "a missing file is an empty one";
    EXPECT_TRUE(missing->SectionNames().empty());
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);

    IniFile file;
    file.WriteString("Other", "Key", "Wert mit Ümlaut");
    file.WriteInteger("MainForm", "Interval", 1500);
    ASSERT_FALSE(file.Save(path));
    // The platform's text encoding: "Ü" is one byte on Windows.
    EXPECT_EQ(ReadWholeFile(path), FileText(file.Text()));
    // After a successful save the target must be the only file in the folder: no temporary copy is
    // left.
    EXPECT_EQ(FileNames(folder_), std::vector<std::string>{"konnexa.ini"}) << "nothing left over";

    const auto loaded = IniFile::Load(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->Text(), file.Text());
    EXPECT_EQ(loaded->ReadString("other", "key", ""), "Wert mit Ümlaut");
}

// Each failed Save must report failure and leave the folder as it found it.
TEST_F(IniFileOnDisk, AFailedSaveLeavesEverythingAsItWas) {
    IniFile file;
    file.WriteInteger("MainForm", "Action", 2);

    // The folder does not exist.
    EXPECT_TRUE(file.Save(folder_ / "missing" / "konnexa.ini"));

    // The name is taken by a folder that holds a file of its own.
    const auto blocked = folder_ / "blocked.ini";
    std::filesystem::create_directories(blocked);
    std::ofstream(blocked / "inside") << "keep";
    // The target is a non-empty folder; Save must fail without touching what is inside it.
    EXPECT_TRUE(file.Save(blocked));
    EXPECT_EQ(ReadWholeFile(blocked / "inside"), "keep");
    EXPECT_EQ(FileNames(folder_), std::vector<std::string>{"blocked.ini"});

    // A folder is there but cannot be read as a file: that is no empty file.
    std::error_code error;
    // Unlike a missing file, a folder at the path makes Load return no value and set error.
    EXPECT_FALSE(IniFile::Load(blocked, &error).has_value());
    EXPECT_TRUE(error);
}

// Symbolic links are a Linux matter: on Windows they need a privilege that users lack.
#ifndef _WIN32
TEST_F(IniFileOnDisk, SavingThroughALinkKeepsTheLink) {
    const auto real = folder_ / "real.ini";
    const auto link = folder_ / "link.ini";
    std::ofstream(real) << "[A]\r\nx=1\r\n";
    // Save must write into the link's target and keep the link itself, not replace it with a
    // regular file.
    std::filesystem::create_symlink(real, link);

    // value() throws if Load fails, which ends the test with an error.
    IniFile file = IniFile::Load(link).value();
    file.WriteInteger("A", "x", 2);
    ASSERT_FALSE(file.Save(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(IniFile::Load(real)->ReadInteger("A", "x", 0), 2);
}

// A dangling relative link is followed from the link's own folder, and Save creates its target
// there while the link stays a link.
TEST_F(IniFileOnDisk, ALinkThatLeadsNowhereYetGetsItsFileCreated) {
    // A relative link to a file in a folder of its own, as a dotfile manager makes them.
    std::filesystem::create_directories(folder_ / "dotfiles");
    const auto link = folder_ / "konnexa.ini";
    std::filesystem::create_symlink("dotfiles/konnexa.ini", link);

    IniFile file = IniFile::Load(link).value();
    EXPECT_TRUE(file.SectionNames().empty());
    file.WriteInteger("MainForm", "Interval", 1500);
    ASSERT_FALSE(file.Save(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_regular_file(
        std::filesystem::symlink_status(folder_ / "dotfiles" / "konnexa.ini")));
    EXPECT_EQ(ReadWholeFile(folder_ / "dotfiles" / "konnexa.ini"), file.Text());
}

TEST_F(IniFileOnDisk, SavingKeepsTheFilesPermissions) {
    using std::filesystem::perms;
    const auto path = folder_ / "konnexa.ini";
    // Two modes are tried, 0600 and 0664, and Save must leave each exactly as it found it.
    for (const perms mode : {perms::owner_read | perms::owner_write,
                             perms::owner_read | perms::owner_write | perms::group_read |
                                 perms::group_write | perms::others_read}) {
        std::ofstream(path) << "[A]\r\nx=1\r\n";
        std::filesystem::permissions(path, mode);
        IniFile file = IniFile::Load(path).value();
        file.WriteInteger("A", "x", 2);
        ASSERT_FALSE(file.Save(path));
        EXPECT_EQ(std::filesystem::status(path).permissions(), mode);
        EXPECT_EQ(IniFile::Load(path)->ReadInteger("A", "x", 0), 2);
    }
}

// Save must not write through names that look like its own temporary names, even when they are
// links to another file; all of them must remain.
TEST_F(IniFileOnDisk, AFileOfAnyOtherNameInTheFolderIsLeftAlone) {
    // Names another program might have picked for a file of its own next to the settings, one
    // of them a link to a file elsewhere: saving writes through none of them.
    const auto path = folder_ / "konnexa.ini";
    const auto elsewhere = folder_ / "elsewhere.txt";
    std::ofstream(elsewhere) << "keep";
    std::filesystem::create_symlink(elsewhere, folder_ / "konnexa.ini.new");
    std::filesystem::create_symlink(elsewhere, folder_ / "konnexa.ini.tmp");

    IniFile file;
    file.WriteInteger("MainForm", "Action", 2);
    ASSERT_FALSE(file.Save(path));
    EXPECT_EQ(ReadWholeFile(elsewhere), "keep");
    EXPECT_EQ(FileNames(folder_), (std::vector<std::string>{"elsewhere.txt", "konnexa.ini",
                                                            "konnexa.ini.new", "konnexa.ini.tmp"}));
}

#ifdef __linux__
// Load must fail with permission_denied rather than treat an unreadable file as an empty one,
// which Save could then overwrite.
TEST_F(IniFileOnDisk, AFileThatCannotBeReadIsNoEmptyFile) {
    const auto path = folder_ / "konnexa.ini";
    std::ofstream(path) << "[Tools]\r\nEditor=vi\r\n";
    std::filesystem::permissions(path, std::filesystem::perms::none);

    // Without this, a run as root could read the file despite its mode and the check would not
    // hold.
    const testing::FilePermissionsApply permissionsApply;
    std::error_code error;
    EXPECT_FALSE(IniFile::Load(path, &error).has_value());
    EXPECT_EQ(error, std::errc::permission_denied);
}
#endif
#endif

// Editors that save UTF-8 with a byte-order mark put it before the first section's header.
TEST_F(IniFileOnDisk, AByteOrderMarkKeepsTheFirstSection) {
    const auto path = folder_ / "konnexa.ini";
    for (const std::string first : {"Mine", "MainForm"}) {
        std::ofstream(path, std::ios::binary)
            << "\xEF\xBB\xBF[" + first + "]\r\nInterval=2500\r\nName=Gr\xC3\xBC\xC3\x9F"
            << "e\r\n[Other]\r\nx=1\r\n";
        IniFile file = IniFile::Load(path).value();
        EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{first, "Other"}));
        EXPECT_EQ(file.ReadInteger(first, "Interval", 0), 2500);
        // The text behind the mark is UTF-8, on Windows too.
        EXPECT_EQ(file.ReadString(first, "Name", ""), "Grüße");

        // For "Mine" this adds a new section; for "MainForm" it writes into the first section
        // itself, which must have been found under its name without the mark.
        file.WriteInteger("MainForm", "Action", 2);
        ASSERT_FALSE(file.Save(path));
        const std::string written = ReadWholeFile(path);
        EXPECT_EQ(written, FileText(file.Text())) << "written as before, without the mark";
        EXPECT_EQ(IniFile::Load(path)->ReadString(first, "Name", ""), "Grüße");
    }
}

// Only a regular file of a sane size is read: reading anything else could take all memory or
// wait for ever. Such a file counts as unreadable, so it is never written over either.
TEST_F(IniFileOnDisk, OnlyARegularFileOfASaneSizeIsRead) {
    const auto path = folder_ / "konnexa.ini";
    {
        std::ofstream out(path, std::ios::binary);
        out << "[A]\r\nx=1\r\n";
        // kLargestReadFile bytes of padding after the header put the file just over the limit.
        out << std::string(kLargestReadFile, ';');
    }
    std::error_code error;
    EXPECT_FALSE(IniFile::Load(path, &error).has_value());
    EXPECT_EQ(error, MakeFileError(FileError::TooLarge));
    // The error's message must state the limit in words a user reads, "16 MiB".
    EXPECT_NE(error.message().find("16 MiB"), std::string::npos) << error.message();

    // Just at the limit it is read.
    std::filesystem::resize_file(path, kLargestReadFile);
    const auto atLimit = IniFile::Load(path, &error);
    ASSERT_TRUE(atLimit.has_value()) << error.message();
    EXPECT_EQ(atLimit->ReadInteger("A", "x", 0), 1);

#ifdef _WIN32
    const std::filesystem::path device = "NUL";
#else
    const auto device = folder_ / "zero.ini";
    // /dev/zero has no end, so it would take all memory if read; Load must refuse it as not a
    // regular file.
    std::filesystem::create_symlink("/dev/zero", device);
#endif
    EXPECT_FALSE(IniFile::Load(device, &error).has_value());
    EXPECT_EQ(error, MakeFileError(FileError::NotARegularFile)) << error.message();
}

#ifdef __linux__
// Opening a FIFO for reading normally blocks until a writer opens it. Load must instead fail at
// once with NotARegularFile and leave the FIFO in place.
TEST_F(IniFileOnDisk, APipeIsRefusedWithoutWaitingForAWriter) {
    const auto path = folder_ / "konnexa.ini";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Should the read wait for a writer after all, this one comes after a while and writes
    // nothing, so that the test fails instead of hanging.
    std::promise<void> done;
    // The thread waits up to 10 s on the promise. Only on timeout does it open the pipe for
    // writing without blocking, which releases a reader that is stuck.
    std::thread writer([&path, finished = done.get_future()] {
        if (finished.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            }
        }
    });
    std::error_code error;
    const auto file = IniFile::Load(path, &error);
    // The signal comes before join, so when Load returned promptly the thread ends without ever
    // opening the pipe.
    done.set_value();
    writer.join();
    EXPECT_FALSE(file.has_value());
    EXPECT_EQ(error, MakeFileError(FileError::NotARegularFile)) << error.message();
    EXPECT_TRUE(std::filesystem::is_fifo(path));
}
#endif

// A save that was ended halfway (a kill, a power cut) leaves its new file behind; the next
// save removes those of its own that are old, and nothing else.
TEST_F(IniFileOnDisk, ASaveRemovesWhatKilledSavesLeftBehind) {
    const auto path = folder_ / "konnexa.ini";
#ifdef _WIN32
    const std::vector<std::string> leftOvers = {"konnexa.ini.~4120-2857339", "konnexa.ini.~8-1"};
    const std::vector<std::string> others = {"konnexa.ini.~x-1", "other.ini.~4120-2857339"};
    const std::string recent = "konnexa.ini.~77-123";
#else
    // On POSIX a leftover is the target's name with a leading dot and eight lower-case hex digits.
    // Seven digits, upper-case hex, another base name or a missing leading dot do not match.
    const std::vector<std::string> leftOvers = {".konnexa.ini.0a1b2c3d", ".konnexa.ini.ffffffff"};
    const std::vector<std::string> others = {".konnexa.ini.0a1b2c3", ".konnexa.ini.0A1B2C3D",
                                             ".other.ini.0a1b2c3d", "konnexa.ini.0a1b2c3d"};
    const std::string recent = ".konnexa.ini.12345678";
#endif
    // Files that look like leftovers are aged by one hour so that they count as old. The recent
    // one, written now, must survive as a save that may still be running.
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& names : {leftOvers, others}) {
        for (const std::string& name : names) {
            std::ofstream(folder_ / name) << "[MainForm]\r\n";
            std::filesystem::last_write_time(folder_ / name, longAgo);
        }
    }
    // One of a save that may still be under way.
    std::ofstream(folder_ / recent) << "[MainForm]\r\n";

    IniFile file;
    file.WriteInteger("MainForm", "Action", 2);
    ASSERT_FALSE(file.Save(path));

    std::vector<std::string> expected = others;
    expected.push_back(recent);
    expected.push_back("konnexa.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNames(folder_), expected);
}

#ifndef _WIN32
TEST(IniFile, ManySectionsKeepTheirOrderAndAreFoundByAnyCase) {
    // Forty thousand sections check that lookup, erasing and rewriting work across a large file
    // and keep the order.
    constexpr int kSections = 40000;
    std::string text;
    for (int i = 0; i < kSections; ++i) {
        text += "[Section" + std::to_string(i) + "]\r\nKey=" + std::to_string(i) + "\r\n";
    }
    IniFile file = IniFile::Parse(text);
    EXPECT_EQ(file.ReadInteger("SECTION39999", "key", -1), 39999);
    EXPECT_EQ(file.ReadInteger("section0", "KEY", -1), 0);

    file.EraseSection("Section20000");
    file.WriteInteger("section20001", "Key", -2);  // an existing section, found by any case
    file.WriteInteger("New", "Key", 7);            // a new one goes last
    const auto names = file.SectionNames();
    // One section erased and "New" added leave the count at 40000.
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kSections));
    EXPECT_EQ(names[19999], "Section19999");
    // After the erase, the section that followed the erased one moves up to its index.
    EXPECT_EQ(names[20000], "Section20001");
    EXPECT_EQ(names.back(), "New");
    EXPECT_FALSE(file.HasSection("section20000"));
    EXPECT_EQ(file.ReadInteger("Section20001", "Key", 0), -2);
    EXPECT_EQ(file.ReadInteger("Section39999", "Key", 0), 39999);
    // Reparsing the text must give the same names in the same order.
    EXPECT_EQ(IniFile::Parse(file.Text()).SectionNames(), names);
}
#endif

}  // namespace
}  // namespace konnexa

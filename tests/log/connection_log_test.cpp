/*
 * Tests turning a connection list into a fixed-column text block and writing that block to a log
 * file. The block tests fill a ReportList with AddRow and read the output back with Lines, which
 * also checks every CR LF, and with FromColumn, which counts characters rather than bytes. The
 * file tests use a fixture that makes a fresh folder per test, write through WriteConnectionLog or
 * AppendToFile, and compare the file with the block as FileText encodes it. The Linux-only tests
 * set file-size limits or mount a small file system inside InChild, so these changes never reach
 * the test runner.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <csignal>
#endif
#endif

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef __linux__
#include "fakes/in_child.h"
#endif
#include "log/connection_log.h"
#include "monitor/connection_columns.h"
#include "platform/file_output.h"
#include "platform/file_text.h"

namespace konnexa {
namespace {

// The header line the block is expected to start its columns with. Its length is checked as 149
// below.
const std::string kHeader =
    "Protokoll  Lokale Adresse       Port                 Remote Adresse                      "
    "     Port                 Status               PID   Prozess";
// One run of dashes per column, with widths 10, 20, 20, 40, 20, 20 and 70, joined by single
// spaces: 200 dashes plus 6 spaces give the 206 checked below.
const std::string kRuler = std::string(10, '-') + " " + std::string(20, '-') + " " +
                           std::string(20, '-') + " " + std::string(40, '-') + " " +
                           std::string(20, '-') + " " + std::string(20, '-') + " " +
                           std::string(70, '-');
const std::string kTitle = "Verbindungs Tabelle 24.12.2008 18:30:05";

// cells[0] becomes the caption and cells[1] to cells[6] become sub-items 0 to 5, so each call
// needs exactly seven cells.
void AddRow(ReportList& list, const std::vector<std::string>& cells) {
    const std::size_t row = list.Append();
    list.SetCaption(row, cells[0]);
    for (int subItem = 0; subItem < 6; ++subItem) {
        list.SetSubItem(row, subItem, cells[static_cast<std::size_t>(subItem) + 1]);
    }
}

// The lines of a block, each checked to end with CR LF.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Text after the last CR LF is never returned as a line. A missing CR LF fails the expectation
    // and stops the loop.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Skips both the CR and the LF.
        start = end + 2;
    }
    return lines;
}

// The text of a line from character position column on (lines here are well-formed UTF-8).
std::string FromColumn(const std::string& line, std::size_t column) {
    // Each step moves past one lead byte and then any continuation bytes (top bits 10). For "AÖB"
    // and column 2, byte goes 0 to 1 for A, then 1 to 3 for the two-byte Ö, and "B" is returned.
    std::size_t byte = 0;
    for (std::size_t count = 0; count < column && byte < line.size(); ++count) {
        do {
            ++byte;
        } while (byte < line.size() && (static_cast<unsigned char>(line[byte]) & 0xC0) == 0x80);
    }
    return line.substr(byte);
}

TEST(ConnectionLogBlock, AnEmptyListGivesTitleHeaderRulerAndAnEmptyLine) {
    ReportList list(ConnectionListColumns());
    const std::string block =
        ConnectionLogBlock(list, "Verbindungs Tabelle", "24.12.2008 18:30:05");
    // The block is the title, header and ruler lines, each ending in CR LF, followed by one empty
    // line that closes it.
    EXPECT_EQ(block, kTitle + "\r\n" + kHeader + "\r\n" + kRuler + "\r\n\r\n");
    EXPECT_EQ(kHeader.size(), 149u);
    EXPECT_EQ(kRuler.size(), 206u);
    // The status panel is empty before the first refresh.
    EXPECT_EQ(Lines(ConnectionLogBlock(list, "", "01.02.2009 03:04:05"))[0],
              " 01.02.2009 03:04:05");
}

TEST(ConnectionLogBlock, RowsAreFixedColumnsWithTheProcessRightAfterTheStatus) {
    ReportList list(ConnectionListColumns());
    AddRow(list, {"TCP", "0.0.0.0", "22", "0.0.0.0", "0", "ABHÖREN", "  100 /usr/sbin/sshd"});
    AddRow(list, {"UDP      7", "0.0.0.0", "53", "*:*", "", "", "-"});
    AddRow(list, {"TCP     12", "10.0.0.5", "40002", std::string(45, 'r'), "443", "HERGESTELLT",
                  "12345 /usr/bin/firefox"});

    const auto lines =
        Lines(ConnectionLogBlock(list, "Verbindungs Tabelle", "24.12.2008 18:30:05"));
    // Three heading lines, three rows and the closing empty line.
    ASSERT_EQ(lines.size(), 3u + 4u);
    EXPECT_EQ(lines[3],
              "TCP        0.0.0.0              22                   0.0.0.0                      "
              "            0                    ABHÖREN               100 /usr/sbin/sshd");
    // A UDP row: fields 5 and 6 are blanks.
    EXPECT_EQ(lines[4], "UDP      7 0.0.0.0              53                   *:*" +
                            std::string(37, ' ') + " " + std::string(20, ' ') + " " +
                            std::string(20, ' ') + "-");
    // The empty line that closes every block.
    EXPECT_EQ(lines[6], "");

    // Widths count characters: "ABHÖREN" pads like seven letters, and the process field
    // starts at column 135 in a row but "PID   Prozess" at 136 in the header.
    EXPECT_EQ(FromColumn(lines[3], 135), "  100 /usr/sbin/sshd");
    EXPECT_EQ(FromColumn(lines[1], 136), "PID   Prozess");
    EXPECT_EQ(FromColumn(lines[4], 135), "-");

    // A 45-character remote address is written whole and moves what follows 5 columns right.
    EXPECT_EQ(FromColumn(lines[5], 53), std::string(45, 'r') + " 443" + std::string(17, ' ') +
                                            " HERGESTELLT         12345 /usr/bin/firefox");
    // 140 is the process column of the other rows, 135, moved right by the 5 extra characters of
    // the address.
    EXPECT_EQ(FromColumn(lines[5], 140), "12345 /usr/bin/firefox");
}

TEST(ConnectionLogBlock, DateTimeIsDayMonthYearAnd24HourTime) {
    const struct {
        int year, month, day, hour, minute, second;
        std::string text;
    } cases[] = {
        {2008, 12, 24, 18, 30, 5, "24.12.2008 18:30:05"},
        {2009, 2, 1, 3, 4, 5, "01.02.2009 03:04:05"},
        {2000, 1, 31, 0, 0, 0, "31.01.2000 00:00:00"},
    };
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets. The cases check leading zeros
    // on single-digit day, month and hour, as well as a time of all zeros.
    for (const auto& c : cases) {
        std::tm time{};
        time.tm_year = c.year - 1900;
        time.tm_mon = c.month - 1;
        time.tm_mday = c.day;
        time.tm_hour = c.hour;
        time.tm_min = c.minute;
        time.tm_sec = c.second;
        EXPECT_EQ(FormatLogDateTime(time), c.text);
    }
}

#ifndef _WIN32
// The zone is chosen through TZ, as POSIX systems read it.
TEST(ConnectionLogBlock, MomentIsWrittenInTheLocalZone) {
    // TZ is saved so that later tests run in the zone they started with.
    const char* const before = std::getenv("TZ");
    // A copy is taken because the pointer getenv returns may not survive the setenv calls below.
    const std::string saved = before != nullptr ? before : "";
    const struct {
        const char* zone;
        std::time_t moment;
        std::string text;
    } cases[] = {
        {"UTC0", 1230143405, "24.12.2008 18:30:05"},
        {"CET-1", 1230143405, "24.12.2008 19:30:05"},
        {"UTC0", 1767323045, "02.01.2026 03:04:05"},
    };
    // tzset after each setenv makes the C library read TZ again. In POSIX syntax "CET-1" is one
    // hour east of UTC, so the same moment is written one hour later.
    for (const auto& c : cases) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        EXPECT_EQ(LocalLogDateTime(c.moment), c.text) << c.zone;
    }
    // Without an earlier TZ, the variable is removed again rather than left set to an empty
    // string.
    if (before != nullptr) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}
#endif

// Each test gets a folder of its own, named with two random numbers and removed in TearDown. The
// list holds a single listening row.
class ConnectionLogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() /
                  ("konnexa-log-" + std::to_string(random()) + std::to_string(random()));
        // create_directory returns false when the folder already exists, so a name clash fails
        // SetUp instead of sharing another test's folder.
        ASSERT_TRUE(std::filesystem::create_directory(folder_));
        file_ = (folder_ / "verbindungen.log").string();
        AddRow(list_, {"TCP", "0.0.0.0", "22", "0.0.0.0", "0", "ABHÖREN", "-"});
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The title and time never change, so every write produces the same block, which is what
    // Block() rebuilds.
    std::error_code Write(bool append, int currentPage = 0) {
        return WriteConnectionLog(list_, "Verbindungs Tabelle", currentPage, file_, append,
                                  "24.12.2008 18:30:05");
    }

    std::string Contents() const {
        // Read in binary so that CR LF is compared byte for byte.
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The block as the file holds it, in the platform's text encoding.
    std::string Block() const {
        return FileText(ConnectionLogBlock(list_, "Verbindungs Tabelle", "24.12.2008 18:30:05"));
    }

    ReportList list_{ConnectionListColumns()};
    std::filesystem::path folder_;
    std::string file_;
};

TEST_F(ConnectionLogFileTest, AppendingCreatesTheFileAndAddsBlocks) {
#ifdef _WIN32
    EXPECT_FALSE(Write(true));
    EXPECT_EQ(Contents(), Block());
#else
    // Fixing the umask at 022 makes the expected mode 0644 independent of the runner's own umask.
    // The old umask is restored right after the write.
    const mode_t old = ::umask(022);
    EXPECT_FALSE(Write(true));
    ::umask(old);
    EXPECT_EQ(Contents(), Block());
    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
#endif

    // A second append must add an identical block after the first and keep the first.
    EXPECT_FALSE(Write(true));
    EXPECT_EQ(Contents(), Block() + Block());
}

TEST_F(ConnectionLogFileTest, ReplacingLeavesOnlyTheNewBlock) {
    std::ofstream(file_, std::ios::binary) << "old contents\r\n";
    EXPECT_FALSE(Write(false));
    EXPECT_EQ(Contents(), Block());
    // A second replace still leaves one block, which shows that replacing never appends.
    EXPECT_FALSE(Write(false));
    EXPECT_EQ(Contents(), Block());
}

TEST_F(ConnectionLogFileTest, AfterARefreshOfAnotherPageNothingIsWritten) {
    std::ofstream(file_, std::ios::binary) << "old contents\r\n";
    // With a page other than 0 the call returns no error and leaves the file untouched. A missing
    // file is not even created.
    EXPECT_FALSE(Write(false, 1));
    EXPECT_EQ(Contents(), "old contents\r\n");
    const std::string missing = (folder_ / "never.log").string();
    EXPECT_FALSE(WriteConnectionLog(list_, "x", 3, missing, true, "y"));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ConnectionLogFileTest, AFileThatCannotBeWrittenGivesAnErrorNotAnException) {
#ifdef _WIN32
    // The system's own codes, whose texts the command-line tool shows.
    const struct {
        std::string name;
        std::error_code error;
    } cases[] = {
        {(folder_ / "missing-folder" / "x.log").string(), {3, std::system_category()}},
        {folder_.string(), {5, std::system_category()}},
        {"", std::make_error_code(std::errc::invalid_argument)},
        {std::string("a\0b", 3), std::make_error_code(std::errc::invalid_argument)},
    };
    for (const auto& c : cases) {
        const std::error_code error =
            WriteConnectionLog(list_, "Verbindungs Tabelle", 0, c.name, false, "now");
        EXPECT_EQ(error.value(), c.error.value()) << c.name << ": " << error.message();
        // The message must not be empty, because the command-line tool shows it.
        EXPECT_FALSE(error.message().empty());
    }
#else
    // The cases are a folder that does not exist, the test folder itself, an empty name, and a
    // name with a NUL byte inside, which cannot be passed to the system as a C string.
    const struct {
        std::string name;
        std::errc error;
    } cases[] = {
        {(folder_ / "missing-folder" / "x.log").string(), std::errc::no_such_file_or_directory},
        {folder_.string(), std::errc::is_a_directory},
        {"", std::errc::no_such_file_or_directory},
        {std::string("a\0b", 3), std::errc::invalid_argument},
    };
    for (const auto& c : cases) {
        const std::error_code error =
            WriteConnectionLog(list_, "Verbindungs Tabelle", 0, c.name, false, "now");
        EXPECT_EQ(error, std::make_error_code(c.error)) << c.name << ": " << error.message();
    }
#endif
    // None of the failing writes may remove or replace the folder.
    EXPECT_TRUE(std::filesystem::is_directory(folder_));
}

TEST_F(ConnectionLogFileTest, AppendToFileKeepsWhatIsThere) {
    EXPECT_FALSE(AppendToFile(file_, "a"));
    // A large write must land whole after what is already there.
    EXPECT_FALSE(AppendToFile(file_, std::string(100000, 'b')));
    EXPECT_EQ(Contents(), "a" + std::string(100000, 'b'));
}

#ifdef __linux__
using testing::InChild;
constexpr int kSkip = testing::kChildSkipped;

TEST_F(ConnectionLogFileTest, ABlockBeyondTheFileSizeLimitIsNotWrittenAtAll) {
    const std::string before = "earlier block\r\n\r\n";
    std::ofstream(file_) << before;
    const std::string text(1000, 'x');
    const int status = InChild([&] {
        // Without SIGXFSZ ignored the kernel would end the process at the limit.
        ::signal(SIGXFSZ, SIG_IGN);
        // before is 17 bytes, so the limit is 117: the old contents fit, but 1000 more bytes
        // cannot.
        const rlimit limit{before.size() + 100, before.size() + 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return kSkip;
        }
        return AppendToFile(file_, text) == std::errc::file_too_large ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "the write did not fail with EFBIG";
    // No part of the refused 1000 bytes may stay in the file.
    EXPECT_EQ(Contents(), before);
    // The parent never had the limit, so this append succeeds and lands right after the old end.
    EXPECT_FALSE(AppendToFile(file_, "next\r\n"));
    EXPECT_EQ(Contents(), before + "next\r\n");
}

TEST_F(ConnectionLogFileTest, ABlockThatDoesNotFitOnTheDiskIsCutOffAgain) {
    // A file system of two pages in a mount namespace of the child's own; only root may make one.
    const std::string before(8000, 'o');
    const int status = InChild([&]() -> int {
        // The new namespace and the private remount keep the tmpfs mount out of the parent's view.
        // Any refusal, as happens without root, ends the child with the skip code.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("konnexa-test", folder_.c_str(), "tmpfs", 0, "size=8k") != 0) {
            return kSkip;
        }
        // 8000 bytes fit in the 8k file system, but leave too little room for 1000 more.
        if (AppendToFile(file_, before)) {
            return 2;
        }
        // Each failed step exits with its own code, and the message at the end of the test tells
        // them apart.
        if (AppendToFile(file_, std::string(1000, 'x')) != std::errc::no_space_on_device) {
            return 3;
        }
        if (Contents() != before) {
            return 4;
        }
        // What fits is still added, right after the old end.
        if (AppendToFile(file_, "next\r\n") || Contents() != before + "next\r\n") {
            return 5;
        }
        return 0;
    });
    if (status == kSkip) {
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
    }
    EXPECT_EQ(status, 0) << "2: the first text failed, 3: no ENOSPC for the second, 4: the file "
                            "kept part of it, 5: the third was not added after the first";
}
// Replacing a log never deletes what its name leads to: a device or a pipe gets the block as a
// stream, a link stays a link and the file behind it gets the block.
TEST_F(ConnectionLogFileTest, ReplacingKeepsDevicesPipesAndLinks) {
    const std::string fifo = (folder_ / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string target = (folder_ / "target.log").string();
    std::ofstream(target, std::ios::binary) << "old contents\r\n";
    const std::string linkToFile = (folder_ / "link.log").string();
    const std::string linkToFifo = (folder_ / "link-to-pipe").string();
    ASSERT_EQ(::symlink("target.log", linkToFile.c_str()), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), linkToFifo.c_str()), 0);
    // The null device's numbers in a node of the test's own; only root may make one.
    const std::string device = (folder_ / "null").string();
    // haveDevice is false when mknod is refused, and every check on the device is then skipped.
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;

    const auto write = [&](const std::string& name) {
        return WriteConnectionLog(list_, "Verbindungs Tabelle", 0, name, false,
                                  "24.12.2008 18:30:05");
    };
    // The pipe's reader is there first, so that writing to it does not wait.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const std::string& name : {fifo, linkToFifo}) {
        EXPECT_FALSE(write(name)) << name;
        // The buffer is one byte larger than the block, so a read that returned more than the
        // block would show up in the count.
        std::string got(Block().size() + 1, '\0');
        EXPECT_EQ(::read(reader, got.data(), got.size()), static_cast<ssize_t>(Block().size()))
            << name;
        got.resize(Block().size());
        EXPECT_EQ(got, Block()) << name;
    }
    ::close(reader);
    EXPECT_FALSE(write(linkToFile));
    if (haveDevice) {
        EXPECT_FALSE(write(device));
    }

    struct stat status {};
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    ASSERT_EQ(::lstat(linkToFifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(::lstat(linkToFile.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    // Pointing file_ at the link's target makes Contents read the file that received the block
    // through the link.
    file_ = target;
    EXPECT_EQ(Contents(), Block());
    if (haveDevice) {
        ASSERT_EQ(::lstat(device.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
    }
}

TEST_F(ConnectionLogFileTest, AReplaceThatFailsLeavesTheOldLogAsItWas) {
    const std::string before = "earlier block\r\n\r\n";
    std::ofstream(file_) << before;
    const int status = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Half the block's size is too small for the new block to be written in full.
        const rlimit limit{Block().size() / 2, Block().size() / 2};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return kSkip;
        }
        return Write(false) == std::errc::file_too_large ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "the replace did not fail with EFBIG";
    // The failed replace must leave the old contents unchanged.
    EXPECT_EQ(Contents(), before);
    // Nothing of the new file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                            std::filesystem::directory_iterator()),
              1);
}
#endif

}  // namespace
}  // namespace konnexa

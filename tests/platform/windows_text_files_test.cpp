// Files on Windows: appended as Windows-1252 text under Unicode names.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/file_output.h"
#include "platform/file_text.h"
#include "platform/standard_streams.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace konnexa {
namespace {

class WindowsTextFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() /
                  ("konnexa-files-" + std::to_string(random()) + std::to_string(random()));
        ASSERT_TRUE(std::filesystem::create_directory(folder_));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Bytes(const std::filesystem::path& file) const {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::filesystem::path folder_;
};

TEST_F(WindowsTextFilesTest, TextIsAppendedAsWindows1252UnderAUnicodeName) {
    // The name is UTF-8 inside the program and reaches the system as UTF-16.
    const std::string name = "Verbindungen-Größe-€.log";
    const std::filesystem::path file = folder_ / WideFromUtf8(name);
    const std::string utf8Name = Utf8FromWide(folder_.wstring()) + "\\" + name;

    EXPECT_FALSE(AppendToFile(utf8Name, FileText("TCP ABHÖREN € 日本\r\n")));
    EXPECT_FALSE(AppendToFile(utf8Name, FileText("LETZTE_BESTÄTIGUNG\r\n")));
    EXPECT_EQ(Bytes(file), "TCP ABH\xD6REN \x80 ??\r\nLETZTE_BEST\xC4TIGUNG\r\n");
    EXPECT_EQ(TextFromFile(Bytes(file)), "TCP ABHÖREN € ??\r\nLETZTE_BESTÄTIGUNG\r\n");

    EXPECT_FALSE(OverwriteFile(utf8Name, FileText("SCHLIESSEN\r\n")));
    EXPECT_EQ(Bytes(file), "SCHLIESSEN\r\n");
}

// A device cannot be replaced: it takes the text, and no file appears beside it.
TEST_F(WindowsTextFilesTest, OverwritingADeviceWritesToItAndCreatesNoFile) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    const std::error_code error = OverwriteFile("NUL", "TCP\r\n");
    std::filesystem::current_path(before);
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

// A replacement never writes through a symbolic link on Windows, where any user with the right
// to make links could lay one: the name itself gets the new file, the link's target stays.
TEST_F(WindowsTextFilesTest, AReplacementPutsItsFileInTheLinksPlace) {
    const std::filesystem::path target = folder_ / L"ziel.log";
    const std::filesystem::path link = folder_ / L"konnexa.log";
    std::ofstream(target, std::ios::binary) << "bleibt\r\n";
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), 0)) {
        GTEST_SKIP() << "no right to make symbolic links here";
    }
    const std::string name = Utf8FromWide(link.wstring());
    for (const auto replace : {ReplaceFileContent, OverwriteFile}) {
        EXPECT_FALSE(replace(name, "neu\r\n"));
        EXPECT_EQ(Bytes(target), "bleibt\r\n");
        EXPECT_EQ(Bytes(link), "neu\r\n");
        EXPECT_FALSE(std::filesystem::is_symlink(link));
    }
}

// A file behind the stream keeps getting the platform's text bytes.
TEST(WindowsTextFilesStreamTest, AFileGetsWindows1252AndJsonUtf8) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(WriteWhole(file, "ABHÖREN ", StreamEncoding::FileText));
    EXPECT_FALSE(WriteWhole(file, "ABHÖREN", StreamEncoding::Utf8));
    std::rewind(file);
    char bytes[64] = {};
    const std::size_t length = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    EXPECT_EQ(std::string(bytes, length), "ABH\xD6REN ABH\xC3\x96REN");
}

TEST_F(WindowsTextFilesTest, AFileOpenElsewhereCanStillBeAppendedTo) {
    const std::filesystem::path file = folder_ / "offen.log";
    std::ofstream(file, std::ios::binary) << "a";
    // Another reader holds the file open meanwhile.
    std::ifstream reader(file, std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    EXPECT_FALSE(AppendToFile(Utf8FromWide(file.wstring()), "b"));
    reader.close();
    EXPECT_EQ(Bytes(file), "ab");
}

// Wine does not hold writes to the locks of other handles, so only Windows itself shows this.
bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST_F(WindowsTextFilesTest, AWriteThatFailsAddsNothing) {
    if (RunningUnderWine()) {
        GTEST_SKIP() << "Wine does not enforce byte-range locks on writes";
    }
    const std::filesystem::path file = folder_ / "gesperrt.log";
    std::ofstream(file, std::ios::binary) << "first block\r\n";
    // Another program locks a range that the next block would cover.
    const UniqueFileHandle other(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(other);
    OVERLAPPED range{};
    range.Offset = 500;
    ASSERT_TRUE(LockFileEx(other.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 10,
                           0, &range));

    const std::error_code error =
        AppendToFile(Utf8FromWide(file.wstring()), std::string(1000, 'x'));
    EXPECT_TRUE(error);
    EXPECT_FALSE(error.message().empty());
    EXPECT_EQ(Bytes(file), "first block\r\n");

    UnlockFileEx(other.Get(), 0, 10, 0, &range);
    EXPECT_FALSE(AppendToFile(Utf8FromWide(file.wstring()), "second\r\n"));
    EXPECT_EQ(Bytes(file), "first block\r\nsecond\r\n");
}

}  // namespace
}  // namespace konnexa

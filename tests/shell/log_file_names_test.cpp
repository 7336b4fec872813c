/*
 * Tests the helpers for log file names: the folder part of a path, trimming at both ends, and one
 * separator at a folder's end, under POSIX or Windows path rules.
 */
#include <gtest/gtest.h>

#include "shell/log_file_names.h"

namespace konnexa {
namespace {

TEST(LogFileNamesTest, TheFolderPartEndsWithItsSeparator) {
    EXPECT_EQ(FolderPart("/a/b/c.txt", kPosixPaths), "/a/b/");
    EXPECT_EQ(FolderPart("c.txt", kPosixPaths), "");
    EXPECT_EQ(FolderPart("/a/b/", kPosixPaths), "/a/b/");
    EXPECT_EQ(FolderPart("C:\\Daten\\log.txt", kWindowsPaths), "C:\\Daten\\");
    // Under Windows rules a drive and its colon form the folder part even with no separator after
    // them.
    EXPECT_EQ(FolderPart("C:log.txt", kWindowsPaths), "C:");
    EXPECT_EQ(FolderPart("C:/Daten/log.txt", kWindowsPaths), "C:/Daten/");
}

TEST(LogFileNamesTest, BlanksAndControlsGoFromBothEndsOnly) {
    EXPECT_EQ(TrimBlanksAndControls(" \t/a b/c.txt\r\n "), "/a b/c.txt");
    EXPECT_EQ(TrimBlanksAndControls("\x01\x1f"), "");
    // Bytes of a non-ASCII letter are kept.
    EXPECT_EQ(TrimBlanksAndControls("ä"), "ä");
}

TEST(LogFileNamesTest, AFolderGetsOneSeparatorAtItsEnd) {
    EXPECT_EQ(WithSeparator("/home/x/Dokumente", kPosixPaths), "/home/x/Dokumente/");
    EXPECT_EQ(WithSeparator("/home/x/Dokumente/", kPosixPaths), "/home/x/Dokumente/");
    EXPECT_EQ(WithSeparator("C:\\Dokumente", kWindowsPaths), "C:\\Dokumente\\");
    // An empty folder stays empty instead of becoming a lone separator.
    EXPECT_EQ(WithSeparator("", kPosixPaths), "");
}

}  // namespace
}  // namespace konnexa

/*
 * Tests the path helpers FileBaseName, IncludeBackslash and QuoteIfSpaced. The first two are
 * checked against tables for each explicit path syntax, and then with the running system's default
 * syntax. The tables pin the edge cases a change must keep: names without a dot, dots in folder
 * names, drive prefixes, trailing separators and empty input.
 */
#include <gtest/gtest.h>

#include "support/file_names.h"

namespace konnexa {
namespace {

// The base name is taken from the text after the last separator, up to that text's first dot. A
// name with no dot, or one that starts with a dot, gives the empty string: "my.tool.exe" gives
// "my" and "/usr/bin/.konnexa" gives "".
TEST(FileBaseName, TakesTheFileNameUpToItsFirstDot) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/opt/konnexa/Konnexa.exe", "Konnexa"},
        {"/usr/bin/my.tool.exe", "my"},
        {"my.tool.exe", "my"},
        {"/usr/bin/konnexa", ""},  // no dot: nothing
        {"konnexa", ""},
        {"/usr/bin/.konnexa", ""},
        {"/usr/bin/", ""},
        {"", ""},
        {"/home/a.b/c", ""},  // dots of folders do not count
        {"/home/a.b/c.d", "c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileBaseName(c.path, kPosixPaths), c.expected) << "path " << c.path;
    }
}

// With kWindowsPaths both "\\" and "/" separate names, and a drive prefix ends the folder part, so
// "C:Konnexa.exe" gives "Konnexa". The UTF-8 bytes of "ü" pass through unchanged.
TEST(FileBaseName, ReadsWindowsPathsWithEitherSlashAndDrives) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\Programme\\Konnexa\\Konnexa.exe", "Konnexa"},
        {"C:\\Programme/Konnexa/my.tool.exe", "my"},
        {"C:Konnexa.exe", "Konnexa"},
        {"\\\\server\\share\\a.b\\c", ""},
        {"C:\\J\xc3\xbcrgen.dir\\J\xc3\xbcrgen.ini", "J\xc3\xbcrgen"},
        {"C:\\", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileBaseName(c.path, kWindowsPaths), c.expected) << "path " << c.path;
    }
    // On POSIX systems a backslash is part of a name.
    EXPECT_EQ(FileBaseName("/tmp/a\\b.c", kPosixPaths), "a\\b");
}

// A separator is appended only when the path does not already end in one of the syntax's
// separators. On POSIX a trailing backslash is part of the name, so "/home/a\\" still gains "/".
// An empty path becomes the separator alone.
TEST(IncludeBackslash, EndsThePathWithExactlyOneSeparator) {
    const struct {
        PathSyntax syntax;
        const char* path;
        const char* expected;
    } cases[] = {
        {kPosixPaths, "/home/user", "/home/user/"},
        {kPosixPaths, "/home/user/", "/home/user/"},
        {kPosixPaths, "", "/"},
        {kPosixPaths, "/", "/"},
        {kPosixPaths, "/home/J\xc3\xbcrgen", "/home/J\xc3\xbcrgen/"},
        {kPosixPaths, "/home/a\\", "/home/a\\/"},
        {kWindowsPaths, "C:\\Users\\J\xc3\xbcrgen", "C:\\Users\\J\xc3\xbcrgen\\"},
        {kWindowsPaths, "C:\\Users\\", "C:\\Users\\"},
        {kWindowsPaths, "C:\\Users/", "C:\\Users/"},
        {kWindowsPaths, "C:", "C:\\"},
        {kWindowsPaths, "", "\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IncludeBackslash(c.path, c.syntax), c.expected) << "path " << c.path;
    }
}

// The overloads without a syntax argument must use the syntax of the platform the test is built
// for.
TEST(IncludeBackslash, UsesTheSeparatorOfTheSystemItRunsOn) {
#ifdef _WIN32
    EXPECT_EQ(IncludeBackslash("C:\\Users"), "C:\\Users\\");
    EXPECT_EQ(FileBaseName("C:\\Programme\\Konnexa.exe"), "Konnexa");
#else
    EXPECT_EQ(IncludeBackslash("/home/user"), "/home/user/");
    EXPECT_EQ(FileBaseName("/usr/bin/Konnexa.exe"), "Konnexa");
#endif
}

// Only a space causes quoting; a tab does not. Quotes already in the text are not escaped, so "\"a
// b\"" simply gets a second pair around it.
TEST(QuoteIfSpaced, QuotesOnlyTextsWithABlank) {
    EXPECT_EQ(QuoteIfSpaced("/usr/bin/konnexa"), "/usr/bin/konnexa");
    EXPECT_EQ(QuoteIfSpaced("/home/a user/x"), "\"/home/a user/x\"");
    EXPECT_EQ(QuoteIfSpaced("tab\there"), "tab\there");
    EXPECT_EQ(QuoteIfSpaced("\"a b\""), "\"\"a b\"\"");
    EXPECT_EQ(QuoteIfSpaced(""), "");
}

}  // namespace
}  // namespace konnexa

/*
 * Checks how IniFile treats section names, keys and values on write. Blanks around them are
 * trimmed and line breaks are removed or turned into blanks. A key that could not be read back as
 * the same key is refused. Each table row is written into a small file and then looked up both in
 * that instance and in a fresh parse of its text, and the two must agree.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ini_file.h"

namespace konnexa {
namespace {

// Every case starts from this text, and a refused write must leave it unchanged byte for byte.
constexpr const char* kStart = "[MainForm]\r\nAction=2\r\n\r\n";

// Names and values given to WriteString, and what the file then holds for them: the same after
// writing and after the file's text was read again. No stored key means the write is refused
// and the file stays as it was.
struct NameCase {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    // A null storedKey marks a write that must be refused; storedSection and storedValue are then
    // null as well.
    const char* storedSection;
    const char* storedKey;
    const char* storedValue;
};

// Section names lose surrounding blanks and line breaks. A line break inside a key becomes a blank
// ("Last\nFile" gives "Last File"). A key is refused when it is empty, holds only blanks, contains
// "=", or starts with "[" or ";", even after leading blanks.
const NameCase kNameCases[] = {
    {"plain names", "MainForm", "Interval", "1000", "MainForm", "Interval", "1000"},
    {"blanks around a section name", "  MainForm ", "Interval", "1", "MainForm", "Interval", "1"},
    {"a line break in a section name", "Tools\r\n", "Editor", "vi", "Tools", "Editor", "vi"},
    {"brackets inside a section name", "[x]", "k", "v", "[x]", "k", "v"},
    {"blanks around a key", "MainForm", " Interval\t", "5", "MainForm", "Interval", "5"},
    {"a line break inside a key", "MainForm", "Last\nFile", "x", "MainForm", "Last File", "x"},
    {"brackets and semicolons inside a key", "S", "a[b];c", "v", "S", "a[b];c", "v"},
    {"blanks around a value", "S", "k", "  spaced  ", "S", "k", "spaced"},
    {"an equals sign in a value", "S", "k", "a = b", "S", "k", "a = b"},
    {"a value that looks like a section", "S", "k", "[x]", "S", "k", "[x]"},
    {"a key that starts like a section", "S", "[Evil", "x]", nullptr, nullptr, nullptr},
    {"a key that starts like a comment", "S", ";Interval", "1", nullptr, nullptr, nullptr},
    {"a key holding an equals sign", "S", "a=b", "c", nullptr, nullptr, nullptr},
    {"an empty key", "S", "", "c", nullptr, nullptr, nullptr},
    {"a key of blanks alone", "S", " \t ", "c", nullptr, nullptr, nullptr},
    {"a key that starts like a comment after blanks", "S", "  ;x", "1", nullptr, nullptr, nullptr},
};

TEST(IniFileNames, WhatIsWrittenReadsBackTheSameOrIsRefused) {
    for (const NameCase& c : kNameCases) {
        IniFile file = IniFile::Parse(kStart);
        EXPECT_EQ(file.WriteString(c.section, c.key, c.value), c.storedKey != nullptr) << c.what;
        if (c.storedKey == nullptr) {
            EXPECT_EQ(file.Text(), kStart) << c.what;
            continue;
        }
        const IniFile reread = IniFile::Parse(file.Text());
        // std::as_const lets the written instance and the reparsed one run through the same const
        // checks.
        for (const IniFile* held : {&std::as_const(file), &reread}) {
            EXPECT_EQ(held->Value(c.storedSection, c.storedKey), c.storedValue) << c.what;
            // Names are looked up the same way they are written.
            EXPECT_EQ(held->Value(c.section, c.key), c.storedValue) << c.what;
            // The untouched entry from kStart must survive every accepted write.
            EXPECT_EQ(held->Value("MainForm", "Action"), "2") << c.what;
        }
        // Writing and then reparsing must reproduce the same text, so nothing that was written
        // changes meaning on the next load.
        EXPECT_EQ(reread.Text(), file.Text()) << c.what;
        EXPECT_EQ(reread.SectionNames(), file.SectionNames()) << c.what;
    }
}

// Section names are matched after trimming and without regard to case, so " MainForm", "MAINFORM
// " and "  mainform " all reach the one section. The spelling it was first read with is kept.
TEST(IniFileNames, ASectionNameWithBlanksIsTheSameSection) {
    IniFile file = IniFile::Parse(kStart);
    file.WriteInteger(" MainForm", "Interval", 1500);
    file.WriteBool("MAINFORM  ", "AutoSave", true);
    EXPECT_EQ(file.SectionNames(), std::vector<std::string>{"MainForm"});
    EXPECT_TRUE(file.HasSection("  mainform "));
    EXPECT_EQ(file.ReadInteger("MainForm", "Interval", 0), 1500);

    // The trailing line break is trimmed like the blanks, so this erase still finds the section.
    file.EraseSection(" MainForm\r\n");
    EXPECT_TRUE(file.SectionNames().empty());
}

}  // namespace
}  // namespace konnexa

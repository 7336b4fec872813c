#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace konnexa {

// An INI file held in memory. Sections and keys are found without regard to upper and lower
// case. Reading trims every line, drops blank lines and lines starting with ";", and removes
// the blanks around the first "=". Writing puts CR LF after every line and a blank line after
// every section; sections keep the order in which they were read, and a section written anew
// after EraseSection goes to the end. The file holds its text in the platform's text encoding
// (Windows-1252 on Windows), as every file the program writes.
//
// Whatever is written reads back the same from the file's text. Section names, keys and values
// are therefore taken as reading would give them: without blanks (and control characters)
// around them, and with every line break inside turned into a blank; names are looked up the
// same way, so " MainForm" is the section "MainForm". A key that reading would take for
// something else is refused and nothing is written: an empty key, a key starting with "["
// (a section header) or ";" (a comment), or a key holding "=" (reading cuts the key there).
class IniFile {
public:
    IniFile() = default;

    static IniFile Parse(std::string_view text);
    // The file's content; an empty file when there is no file of that name. Nothing when the
    // file is there but cannot be read, with the reason in error when one is asked for: such a
    // file must not be written over, or the user's other sections would be lost. A device, a
    // pipe or a file over 16 MiB counts as unreadable. A UTF-8 byte-order mark at the start is
    // skipped, and the text behind it is taken as UTF-8 on every system.
    static std::optional<IniFile> Load(const std::filesystem::path& path,
                                       std::error_code* error = nullptr);

    std::string Text() const;
    // Replaces the file's content by Text() in one step (the file's permissions kept, a link
    // followed to its file). An empty code when that worked; otherwise the old file is left as
    // it was. New files that earlier saves ended halfway (by a kill) left beside the file are
    // removed.
    std::error_code Save(const std::filesystem::path& path) const;

    std::vector<std::string> SectionNames() const;
    bool HasSection(std::string_view section) const;
    // The value of a key, or nothing when the section or the key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal, or hexadecimal after "$" or "0x"; a text that does not convert gives the default.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // An integer that is not 0; the default counts as 1 or 0.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Line breaks in names and values become blanks, so that a value can never add lines.
    // False, and nothing written, for a key that could not be read back (see above).
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);

    void EraseSection(std::string_view section);

private:
    struct Line {
        std::string key;
        std::string value;
        // A line without "=" is kept as it was read, in key.
        bool hasValue = true;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    Section& SectionForWriting(std::string_view name);
    Section& AddSection(std::string name);

    std::vector<Section> sections_;
    // The position in sections_ of each section, by its name in lower case; files with many
    // sections are read and written in time that grows with their size alone.
    std::unordered_map<std::string, std::size_t> sectionIndex_;
};

}  // namespace konnexa

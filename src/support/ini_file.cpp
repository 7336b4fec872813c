#include "support/ini_file.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/file_output.h"
#include "platform/file_text.h"
#include "support/text_fields.h"

namespace konnexa {

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A name's character as lookups compare it: without case, and a line break inside a name
// counts as the blank that writing makes of it.
char FoldedNameCharacter(char c) {
    if (c == '\r' || c == '\n') {
        return ' ';
    }
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldedNameCharacter(x) == FoldedNameCharacter(y);
           });
}

std::string OneLine(std::string_view text) {
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

// A name or value as reading the written line gives it back: no blanks around it, and no line
// breaks in it.
std::string AsRead(std::string_view text) {
    return OneLine(Trim(text));
}

// The key of a name in the section index: the name as reading gives it, compared without case.
std::string FoldedName(std::string_view name) {
    std::string folded = AsRead(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldedNameCharacter);
    return folded;
}

// A key that reading would take for something else: a section header or a comment (leading
// "[" or ";"), a key cut short at its "=", or a line without a key.
bool IsAmbiguousKey(std::string_view key) {
    return key.empty() || key.front() == '[' || key.front() == ';' ||
           key.find('=') != std::string_view::npos;
}

// The path as the file routines take it: UTF-8 on every system (a narrow string() would be in
// the ANSI code page on Windows).
std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
    IniFile file;
    Section* current = nullptr;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string_view name = Trim(line.substr(1, line.size() - 2));
            current = file.FindSection(name);
            if (current == nullptr) {
                current = &file.AddSection(std::string(name));
            }
            continue;
        }
        // Lines in front of the first section belong to none and are dropped.
        if (current == nullptr) {
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            current->lines.push_back({std::string(line), {}, false});
        } else {
            current->lines.push_back({std::string(Trim(line.substr(0, equals))),
                                      std::string(Trim(line.substr(equals + 1))), true});
        }
    }
    return file;
}

std::optional<IniFile> IniFile::Load(const std::filesystem::path& path, std::error_code* error) {
    std::string text;
    const std::error_code readError = ReadFileContent(Utf8Path(path), text);
    if (error != nullptr) {
        *error = readError;
    }
    if (readError == std::errc::no_such_file_or_directory) {
        return IniFile();
    }
    if (readError) {
        return std::nullopt;
    }
    // Editors that mark their UTF-8 with a byte-order mark put it in front of the first
    // section's header; the text behind such a mark is UTF-8 on every system.
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (std::string_view(text).starts_with(kUtf8Mark)) {
        return Parse(std::string_view(text).substr(kUtf8Mark.size()));
    }
    return Parse(TextFromFile(text));
}

std::string IniFile::Text() const {
    std::string text;
    for (const Section& section : sections_) {
        text += '[';
        text += section.name;
        text += "]\r\n";
        for (const Line& line : section.lines) {
            text += line.key;
            if (line.hasValue) {
                text += '=';
                text += line.value;
            }
            text += "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

std::error_code IniFile::Save(const std::filesystem::path& path) const {
    // In the platform's text encoding, like every file the program writes.
    const std::string fileName = Utf8Path(path);
    const std::error_code error = ReplaceFileContent(fileName, FileText(Text()));
    // New files of earlier saves that were ended halfway are of no use to anyone.
    RemoveStaleReplacements(fileName);
    return error;
}

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& section : sections_) {
        names.push_back(section.name);
    }
    return names;
}

bool IniFile::HasSection(std::string_view section) const {
    return FindSection(section) != nullptr;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr) {
        return std::nullopt;
    }
    key = Trim(key);
    for (const Line& line : found->lines) {
        if (line.hasValue && SameName(line.key, key)) {
            return line.value;
        }
    }
    return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto value = Value(section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
    const auto value = Value(section, key);
    if (!value) {
        return defaultValue;
    }
    return ParseInt(*value).value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string cleanKey = AsRead(key);
    if (IsAmbiguousKey(cleanKey)) {
        return false;
    }
    Section& target = SectionForWriting(section);
    for (Line& line : target.lines) {
        if (line.hasValue && SameName(line.key, cleanKey)) {
            line.value = AsRead(value);
            return true;
        }
    }
    target.lines.push_back({cleanKey, AsRead(value), true});
    return true;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

void IniFile::EraseSection(std::string_view section) {
    const auto found = sectionIndex_.find(FoldedName(section));
    if (found == sectionIndex_.end()) {
        return;
    }
    const std::size_t position = found->second;
    sectionIndex_.erase(found);
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(position));
    for (auto& [name, index] : sectionIndex_) {
        if (index > position) {
            --index;
        }
    }
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    const auto found = sectionIndex_.find(FoldedName(name));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

IniFile::Section& IniFile::SectionForWriting(std::string_view name) {
    Section* found = FindSection(name);
    if (found != nullptr) {
        return *found;
    }
    return AddSection(AsRead(name));
}

IniFile::Section& IniFile::AddSection(std::string name) {
    sectionIndex_.emplace(FoldedName(name), sections_.size());
    return sections_.emplace_back(Section{std::move(name), {}});
}

}  // namespace konnexa

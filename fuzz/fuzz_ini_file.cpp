// The INI file: whatever text is read comes back the same when its text is read again, and
// whatever a write accepts reads back the same from the file's text.
//
// Input: the file's text, then groups of section, key and value, each a string as
// FuzzedDataProvider::ConsumeRandomLengthString reads it ("\\" ends a string, "\\\\" is one "\\").
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "support/ini_file.h"

using konnexa::FuzzCheck;
using konnexa::IniFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    IniFile file = IniFile::Parse(input.ConsumeRandomLengthString());
    const std::string text = file.Text();
    FuzzCheck(IniFile::Parse(text).Text() == text, "a file's text reads back as the same text");

    while (input.remaining_bytes() > 0) {
        const std::string section = input.ConsumeRandomLengthString();
        const std::string key = input.ConsumeRandomLengthString();
        const std::string value = input.ConsumeRandomLengthString();
        const bool written = file.WriteString(section, key, value);
        const auto stored = file.Value(section, key);
        if (!written) {
            continue;
        }
        FuzzCheck(stored.has_value(), "a written key can be read");
        FuzzCheck(file.HasSection(section), "a written section exists");
        const IniFile reread = IniFile::Parse(file.Text());
        FuzzCheck(reread.Value(section, key) == stored, "a written value reads back the same");
        FuzzCheck(reread.Text() == file.Text(), "the written file reads back as the same text");
        FuzzCheck(reread.SectionNames() == file.SectionNames(), "no section appears or vanishes");
        if (!section.empty() && section.size() % 3 == 0) {
            file.EraseSection(section);
            FuzzCheck(!file.HasSection(section), "an erased section is gone");
        }
    }
    return 0;
}

/*
 * Reads and writes the throughput graph's chosen adapter in a section of its own. The name is
 * normalised the same way on reading and on writing, so a name read back compares equal to the one
 * written.
 */
#include "shell/throughput_graph_settings.h"

#include "support/ini_file.h"

namespace konnexa {
namespace {

constexpr const char* kAdapter = "Adapter";

bool Blank(char c) {
    // Any byte at or below the space, control characters included, counts as blank; the cast keeps
    // bytes above 127 from turning negative and being trimmed.
    return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

std::string AdapterNameAsKept(std::string_view name) {
    std::string kept(name);
    for (char& c : kept) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    std::size_t first = 0;
    while (first < kept.size() && Blank(kept[first])) {
        ++first;
    }
    std::size_t end = kept.size();
    while (end > first && Blank(kept[end - 1])) {
        --end;
    }
    return kept.substr(first, end - first);
}

ThroughputGraphSettings ReadThroughputGraphSettings(const IniFile& file) {
    ThroughputGraphSettings settings;
    settings.adapter = AdapterNameAsKept(file.ReadString(kThroughputGraphSection, kAdapter, ""));
    return settings;
}

void WriteThroughputGraphSettings(IniFile& file, const ThroughputGraphSettings& settings) {
    if (settings.AsDesigned() && !file.HasSection(kThroughputGraphSection)) {
        return;
    }
    file.EraseSection(kThroughputGraphSection);
    file.WriteString(kThroughputGraphSection, kAdapter, AdapterNameAsKept(settings.adapter));
}

}  // namespace konnexa

#pragma once

#include <string>
#include <string_view>

namespace konnexa {

class IniFile;

// The statistics page's throughput graph as the person left it, kept in a section of its own
// so that the window's section stays as it always was.
struct ThroughputGraphSettings {
    // The chosen adapter by its name as the settings file keeps it (see AdapterNameAsKept);
    // empty for all adapters together.
    std::string adapter;

    // All adapters, as the graph starts without these settings.
    bool AsDesigned() const { return adapter.empty(); }
};

inline constexpr const char* kThroughputGraphSection = "Durchsatz";

// An adapter's name as a value of the settings file reads back: line breaks as blanks, without
// blanks or control characters around it. Names are compared in this form, so that a name the
// file cannot hold as it is still finds its adapter.
std::string AdapterNameAsKept(std::string_view name);

// The section's values; a missing section or key gives all adapters.
ThroughputGraphSettings ReadThroughputGraphSettings(const IniFile& file);

// Replaces the section by these values; a file that never had the section gets none while
// all adapters are shown, so that it stays as it was. Write it before the window's section,
// which goes last.
void WriteThroughputGraphSettings(IniFile& file, const ThroughputGraphSettings& settings);

}  // namespace konnexa

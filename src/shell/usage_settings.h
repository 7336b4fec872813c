#pragma once

#include "usage/usage_store.h"

namespace konnexa {

class IniFile;

// How long the window keeps the usage per program, in a section of its own.
struct UsageSettings {
    int keepDays = kDefaultUsageKeepDays;
};

inline constexpr const char* kUsageSection = "Verbrauch";
// The days a hand-edited file may ask for; a value outside gives the default.
inline constexpr int kUsageKeepDaysMost = 36500;

// The section's values; a missing section or key, or a value that is no number of days in
// reach, gives the defaults.
UsageSettings ReadUsageSettings(const IniFile& file);

// Replaces the section by these values; a file that never had the section gets none while the
// values are the defaults. Write it before the window's section, which goes last.
void WriteUsageSettings(IniFile& file, const UsageSettings& settings);

}  // namespace konnexa

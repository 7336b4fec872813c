/*
 * Reads and writes the usage section's one value, the days to keep, falling back to the default
 * for any value outside 1 to kUsageKeepDaysMost.
 */
#include "shell/usage_settings.h"

#include "support/ini_file.h"

namespace konnexa {
namespace {

constexpr const char* kKeepDays = "KeepDays";

}  // namespace

UsageSettings ReadUsageSettings(const IniFile& file) {
    UsageSettings settings;
    const std::int32_t days = file.ReadInteger(kUsageSection, kKeepDays, kDefaultUsageKeepDays);
    if (days >= 1 && days <= kUsageKeepDaysMost) {
        settings.keepDays = days;
    }
    return settings;
}

void WriteUsageSettings(IniFile& file, const UsageSettings& settings) {
    // Skipping the write leaves a file without the section untouched while the value is the
    // default.
    if (settings.keepDays == kDefaultUsageKeepDays && !file.HasSection(kUsageSection)) {
        return;
    }
    file.EraseSection(kUsageSection);
    file.WriteInteger(kUsageSection, kKeepDays, settings.keepDays);
}

}  // namespace konnexa

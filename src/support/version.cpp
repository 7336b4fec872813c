/*
 * Joins the build's version numbers with dots, keeping the first partCount of them.
 */
#include "support/version.h"

#include "support/version_numbers.h"

namespace konnexa {

std::string VersionText(int partCount) {
    const unsigned numbers[] = {build::kVersionMajor, build::kVersionMinor, build::kVersionRelease,
                                build::kVersionBuild};
    std::string text = std::to_string(numbers[0]);
    // The major number always appears, and never more than four parts: 2 gives major.minor.
    for (int part = 1; part < 4 && part < partCount; ++part) {
        text += '.';
        text += std::to_string(numbers[part]);
    }
    return text;
}

}  // namespace konnexa

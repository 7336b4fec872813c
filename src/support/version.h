#pragma once

#include <string>

namespace konnexa {

// The program's version as "major.minor.release.build", cut to partCount numbers (at least one,
// at most four).
std::string VersionText(int partCount);

}  // namespace konnexa

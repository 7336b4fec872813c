#pragma once

#include "support/collator.h"

namespace konnexa {

// The user's locale's comparison, case ignored, with punctuation and the blank significant
// (string sort), so that the blank sorts before digits and letters and texts padded with
// blanks sort like numbers.
class WindowsCollator : public Collator {
public:
    int Compare(std::string_view a, std::string_view b) const override;
    std::unique_ptr<CollationKeys> MakeKeys(std::span<const std::string> texts) const override;
};

}  // namespace konnexa

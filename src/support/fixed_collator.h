#pragma once

#include <string>
#include <string_view>

#include "support/collator.h"

namespace konnexa {

// A collation that depends on no locale, for tests and for the command-line tool: the blank
// first, then other punctuation and symbols, digits, Latin letters, and every other character
// by its code point. Ignoring case folds ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic
// capitals; otherwise texts equal but for case sort lower case first.
class FixedCollator : public Collator {
public:
    explicit FixedCollator(bool ignoreCase = true) : ignoreCase_(ignoreCase) {}

    int Compare(std::string_view a, std::string_view b) const override;
    std::unique_ptr<CollationKeys> MakeKeys(std::span<const std::string> texts) const override;

    // The key of one text; keys compare like their texts.
    std::u32string SortKey(std::string_view text) const;

private:
    bool ignoreCase_;
};

}  // namespace konnexa

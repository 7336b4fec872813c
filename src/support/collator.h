#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace konnexa {

// Collation keys of a batch of texts, made once so that a sort does not collate the same text
// again in every comparison.
class CollationKeys {
public:
    virtual ~CollationKeys() = default;

    // Negative, zero or positive as text a of the batch sorts before, with or after text b.
    virtual int Compare(std::size_t a, std::size_t b) const = 0;
};

// Locale-aware comparison of UTF-8 texts. Whatever the locale, the blank sorts before digits
// and letters, so that texts padded with blanks on the left sort like numbers.
class Collator {
public:
    virtual ~Collator() = default;

    // Negative, zero or positive as a sorts before, with or after b.
    virtual int Compare(std::string_view a, std::string_view b) const = 0;

    // The keys of texts, compared by their index in texts.
    virtual std::unique_ptr<CollationKeys> MakeKeys(std::span<const std::string> texts) const = 0;
};

}  // namespace konnexa

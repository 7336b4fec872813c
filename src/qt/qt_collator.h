#pragma once

#include <QCollator>
#include <QLocale>

#include "support/collator.h"

namespace konnexa {

// The user's locale's collation (ICU through QCollator), punctuation and blanks significant so
// that blank-padded numbers sort as numbers. The "C" locale, which would compare code units,
// is replaced by the root collation of English.
class QtCollator : public Collator {
public:
    explicit QtCollator(const QLocale& locale = QLocale(), bool ignoreCase = true);

    int Compare(std::string_view a, std::string_view b) const override;
    std::unique_ptr<CollationKeys> MakeKeys(std::span<const std::string> texts) const override;

    QLocale Locale() const { return collator_.locale(); }

private:
    QCollator collator_;
};

}  // namespace konnexa

/*
 * Compares UTF-8 texts with a QCollator for a locale, either one pair at a time or through sort
 * keys built once for a whole list. QtKeys then compares two entries of that list by their
 * positions.
 */
#include "qt/qt_collator.h"

#include <QCollatorSortKey>
#include <QString>
#include <vector>

#include "qt/texts.h"

namespace konnexa {
namespace {

// Under "C" a collator compares code units and its keys keep the case; a real locale does not.
QLocale CollatingLocale(const QLocale& locale) {
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates)
                                           : locale;
}

class QtKeys : public CollationKeys {
public:
    explicit QtKeys(std::vector<QCollatorSortKey> keys) : keys_(std::move(keys)) {}

    // a and b are positions in the texts given to MakeKeys, and the result is negative, zero or
    // positive.
    int Compare(std::size_t a, std::size_t b) const override { return keys_[a].compare(keys_[b]); }

private:
    std::vector<QCollatorSortKey> keys_;
};

}  // namespace

QtCollator::QtCollator(const QLocale& locale, bool ignoreCase)
    : collator_(CollatingLocale(locale)) {
    collator_.setCaseSensitivity(ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // Punctuation and blanks count, and digits compare as characters rather than as numbers.
    collator_.setIgnorePunctuation(false);
    collator_.setNumericMode(false);
}

int QtCollator::Compare(std::string_view a, std::string_view b) const {
    return collator_.compare(FromUtf8(a), FromUtf8(b));
}

std::unique_ptr<CollationKeys> QtCollator::MakeKeys(std::span<const std::string> texts) const {
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts) {
        keys.push_back(collator_.sortKey(FromUtf8(text)));
    }
    return std::make_unique<QtKeys>(std::move(keys));
}

}  // namespace konnexa

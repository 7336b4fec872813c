/*
 * Implements the collator with the user's locale, case ignored and string sort, in two ways.
 * Compare widens both UTF-8 texts and calls CompareStringW once per pair. MakeKeys turns each text
 * once into a system sort key, so that many comparisons become plain byte compares. Both paths use
 * the same flags.
 */
#include "win32/windows_collator.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows/wide_text.h"

namespace konnexa {

namespace {

constexpr DWORD kFlags = NORM_IGNORECASE | SORT_STRINGSORT;

int CompareWide(const std::wstring& a, const std::wstring& b) {
    const int result =
        CompareStringW(LOCALE_USER_DEFAULT, kFlags, a.c_str(), static_cast<int>(a.size()),
                       b.c_str(), static_cast<int>(b.size()));
    // CompareStringW returns 0 when it fails.
    if (result == 0) {
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);  // no locale: code points
    }
    // On success it returns CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN (1, 2, 3), and
    // subtracting CSTR_EQUAL maps these to -1, 0 and 1.
    return result - CSTR_EQUAL;
}

// The system's sort keys, compared as byte strings: one collation per text, not per pair.
class SortKeys : public CollationKeys {
public:
    explicit SortKeys(std::span<const std::string> texts) {
        keys_.reserve(texts.size());
        for (const std::string& text : texts) {
            const std::wstring wide = WideFromUtf8(text);
            // With a null buffer and size 0 the call returns the key's length in bytes. On failure
            // it returns 0 and the key stays empty, which sorts before every non-empty key.
            const int length =
                LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | kFlags, wide.c_str(),
                             static_cast<int>(wide.size()), nullptr, 0);
            std::string key(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
            if (length > 0) {
                LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | kFlags, wide.c_str(),
                             static_cast<int>(wide.size()), reinterpret_cast<LPWSTR>(key.data()),
                             length);
            }
            keys_.push_back(std::move(key));
        }
    }

    // a and b index the texts given to the constructor, in their order; the byte compare is folded
    // to -1, 0 or 1.
    int Compare(std::size_t a, std::size_t b) const override {
        const int result = keys_[a].compare(keys_[b]);
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }

private:
    // Byte strings; std::string compares them as unsigned characters.
    std::vector<std::string> keys_;
};

}  // namespace

int WindowsCollator::Compare(std::string_view a, std::string_view b) const {
    return CompareWide(WideFromUtf8(a), WideFromUtf8(b));
}

std::unique_ptr<CollationKeys> WindowsCollator::MakeKeys(std::span<const std::string> texts) const {
    return std::make_unique<SortKeys>(texts);
}

}  // namespace konnexa

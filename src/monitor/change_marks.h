#pragma once

#include <cstdint>

namespace konnexa {

// What the last refreshes did to a row, for a view that shows changes for a while.
enum class ChangeKind : std::uint8_t {
    None,
    New,           // the row appeared in a refresh after the first fill
    StateChanged,  // the row's TCP state changed
};

// How long a mark lasts and how long its end fades, in milliseconds.
struct ChangeMarkTiming {
    std::int64_t lifetime = 5000;
    std::int64_t fade = 2000;
};

// A row's mark at some moment: its kind and its strength, 1 for most of its life, falling to
// 0 over the fade at its end. A mark that has run out is None with strength 0.
struct ChangeMark {
    ChangeKind kind = ChangeKind::None;
    double strength = 0.0;
};

// The mark of a change of the given kind made at markedAt, seen at now (both milliseconds of
// one clock).
ChangeMark ChangeMarkAt(ChangeKind kind, std::int64_t markedAt, std::int64_t now,
                        ChangeMarkTiming timing = {});

}  // namespace konnexa

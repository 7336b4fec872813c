#pragma once

#include <cstdint>
#include <optional>

#include "monitor/change_marks.h"
#include "shell/rgb_colour.h"

namespace konnexa {

// The connection list's backgrounds: remote TCP connections light blue, the sorted column
// shaded, rows new in the last refreshes green and rows with a new state yellow.
inline constexpr RgbColour kRemoteRowColour{198, 211, 239};
inline constexpr RgbColour kShadedColumnColour{240, 240, 240};
inline constexpr RgbColour kNewRowColour{182, 232, 182};
inline constexpr RgbColour kChangedRowColour{250, 234, 150};
// The line of a group of rows (the page grouped by process): a light grey that sets it apart
// from its rows, darker than the shaded column.
inline constexpr RgbColour kGroupLineColour{222, 222, 222};

// A colour darkened as the sorted column darkens the colours of its rows.
RgbColour ShadedColour(RgbColour colour);

// The colour share of the way from one colour to another (0 gives from, 1 gives to).
RgbColour MixedColour(RgbColour from, RgbColour to, double share);

// What decides a cell's background.
struct CellLook {
    bool remote = false;  // a TCP row whose remote address is neither 0 nor 127.0.0.1
    bool shaded = false;  // the cell lies in the sorted column
    ChangeMark mark;      // the row's change mark as seen now; None when not shown
};

// The background of a cell; nothing for the list's own. listBackground is the colour the list
// paints its rows in, which a fading mark goes back to.
std::optional<RgbColour> CellBackground(const CellLook& look, RgbColour listBackground);

}  // namespace konnexa

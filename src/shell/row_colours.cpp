#include "shell/row_colours.h"

#include <algorithm>

namespace konnexa {
namespace {

// The sorted column is a few percent darker than its rows.
constexpr int kShadePercent = 108;

std::uint8_t Channel(double value) {
    return static_cast<std::uint8_t>(std::clamp(value + 0.5, 0.0, 255.0));
}

}  // namespace

RgbColour ShadedColour(RgbColour colour) {
    const auto shade = [](std::uint8_t channel) {
        return Channel(channel * 100.0 / kShadePercent);
    };
    return {shade(colour.red), shade(colour.green), shade(colour.blue)};
}

RgbColour MixedColour(RgbColour from, RgbColour to, double share) {
    share = std::clamp(share, 0.0, 1.0);
    const auto mix = [share](std::uint8_t a, std::uint8_t b) {
        return Channel(a + (b - a) * share);
    };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

std::optional<RgbColour> CellBackground(const CellLook& look, RgbColour listBackground) {
    std::optional<RgbColour> base;
    if (look.shaded) {
        base = look.remote ? ShadedColour(kRemoteRowColour) : kShadedColumnColour;
    } else if (look.remote) {
        base = kRemoteRowColour;
    }
    if (look.mark.kind == ChangeKind::None || look.mark.strength <= 0.0) {
        return base;
    }
    RgbColour mark = look.mark.kind == ChangeKind::New ? kNewRowColour : kChangedRowColour;
    // The sorted column stays recognisable: its shade darkens the mark as it darkens the rows.
    if (look.shaded) {
        mark = ShadedColour(mark);
    }
    return MixedColour(base.value_or(listBackground), mark, look.mark.strength);
}

}  // namespace konnexa

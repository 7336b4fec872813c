/*
 * Gives a change mark's kind and strength from its age: full strength until the last fade
 * milliseconds of its lifetime, then falling linearly to zero.
 */
#include "monitor/change_marks.h"

#include <algorithm>

namespace konnexa {

ChangeMark ChangeMarkAt(ChangeKind kind, std::int64_t markedAt, std::int64_t now,
                        ChangeMarkTiming timing) {
    const std::int64_t age = now - markedAt;
    if (kind == ChangeKind::None || age < 0 || age >= timing.lifetime) {
        return {};
    }
    // E.g. lifetime 5000 and fade 2000 at age 4000 leave 1000, giving strength 0.5.
    const std::int64_t left = timing.lifetime - age;
    if (timing.fade <= 0 || left >= timing.fade) {
        return {kind, 1.0};
    }
    return {kind,
            std::clamp(static_cast<double>(left) / static_cast<double>(timing.fade), 0.0, 1.0)};
}

}  // namespace konnexa

#include "shell/traffic_hint.h"

#include "shell/shell_texts.h"

namespace konnexa {

std::string_view TrafficHint(TrafficAvailability availability, std::string_view ownHint) {
    switch (availability) {
        case TrafficAvailability::NeedsAdministrator:
            return shell_texts::kTrafficNeedsAdministrator;
        case TrafficAvailability::NotSupported:
            return shell_texts::kTrafficNotSupported;
        case TrafficAvailability::Available:
            break;
    }
    return ownHint;
}

}  // namespace konnexa

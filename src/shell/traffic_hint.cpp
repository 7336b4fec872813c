/*
 * Picks the traffic hint: a fixed text telling why figures are missing when the endpoint source
 * cannot give them, else the caller's own hint unchanged.
 */
#include "shell/traffic_hint.h"

#include "texts/connection_page.h"

namespace konnexa {

std::string_view TrafficHint(TrafficAvailability availability, std::string_view ownHint) {
    switch (availability) {
        case TrafficAvailability::NeedsAdministrator:
            return texts::kTrafficNeedsAdministrator;
        case TrafficAvailability::NotSupported:
            return texts::kTrafficNotSupported;
        case TrafficAvailability::Available:
            break;
    }
    return ownHint;
}

}  // namespace konnexa

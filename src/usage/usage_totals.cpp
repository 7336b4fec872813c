#include "usage/usage_totals.h"

#include "usage/usage_delta.h"

namespace konnexa {

std::string_view UsageProgramCaption(std::string_view program) {
    if (program == kUsageProgramSystem) {
        return "System / unbekannt";
    }
    if (program == kUsageProgramUnassigned) {
        return "nicht zugeordnet";
    }
    return program;
}

}  // namespace konnexa

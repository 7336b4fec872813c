/*
 * Gives each program key its caption: the system and unassigned keys get their German names, any
 * other key shows unchanged.
 */
#include "usage/usage_totals.h"

#include "texts/usage.h"
#include "usage/usage_delta.h"

namespace konnexa {

std::string_view UsageProgramCaption(std::string_view program) {
    if (program == kUsageProgramSystem) {
        return texts::kUsageProgramSystemCaption;
    }
    if (program == kUsageProgramUnassigned) {
        return texts::kUsageProgramUnassignedCaption;
    }
    return program;
}

}  // namespace konnexa

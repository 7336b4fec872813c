/*
 * Turns a time_t into local calendar fields with reentrant localtime_r.
 */
#include "platform/local_time.h"

namespace konnexa {

std::tm LocalTime(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

}  // namespace konnexa

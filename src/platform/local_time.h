#pragma once

#include <ctime>

namespace konnexa {

// The calendar time of a moment in the user's time zone (the thread-safe form of localtime).
std::tm LocalTime(std::time_t moment);

}  // namespace konnexa

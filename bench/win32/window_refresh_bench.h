#pragma once

#include <cstddef>

namespace konnexa::bench {

// Times the main window's refresh of the connection page over fake endpoint tables: unchanged
// with baseRows connections, then changedRows more, then back; prints each round and the
// medians.
void TimeWindowRefreshes(std::size_t baseRows, std::size_t changedRows, int rounds);

}  // namespace konnexa::bench

#pragma once

#include <cstddef>
#include <vector>

namespace konnexa::bench {

// The middle of the values; 0 for none.
double Median(std::vector<double> values);

// Times the main window's refresh of the connection page over fake endpoint tables: unchanged
// with baseRows connections, then changedRows more, then back; prints each round and the
// medians.
void TimeWindowRefreshes(std::size_t baseRows, std::size_t changedRows, int rounds);

// Types into the connection page's filter field over rows connections, key by key, as the
// keyboard does: a text that names some rows, one that names none, and the key that empties
// the field; prints each keystroke's time until the window handled it and until it drew it.
void TimeFilterKeystrokes(std::size_t rows, int rounds);

// Refreshes the connection page over rows connections, of which every changeEvery-th changes
// its state at each refresh, with change highlighting on and off in turn; prints the medians
// and their ratio.
void TimeHighlightRefreshes(std::size_t rows, std::size_t changeEvery, int rounds);

}  // namespace konnexa::bench

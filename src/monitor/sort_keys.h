#pragma once

#include <string>
#include <string_view>

namespace konnexa {

// Every piece between dots right-aligned in three places ("10.0.0.138" gives " 10.  0.  0.138"),
// so that dotted addresses sort by their numbers.
std::string PadDottedNumbers(std::string_view text);

// The padded key a cell of the connection list sorts by: the padded part before the first ":"
// and, after a ":", the part behind it right-aligned in five places. A text without ":" counts
// as the part behind it, so a port "80" gives ":   80" and sorts as a number.
std::string ColumnSortKey(std::string_view text);

}  // namespace konnexa

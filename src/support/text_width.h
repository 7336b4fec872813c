#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace konnexa {

// Widths of fixed-column texts count characters, not bytes: "ABHÖREN" is seven wide.

// The number of characters of a UTF-8 text. A byte that does not continue a sequence starts a
// character, so a malformed text still gets a count.
std::size_t CharacterCount(std::string_view text);

// The text right-aligned in width characters, filled with blanks on the left; a text of width
// characters or more comes back unchanged.
std::string PadLeft(std::string_view text, std::size_t width);

}  // namespace konnexa

#pragma once

#include <cstdio>
#include <string_view>
#include <system_error>

namespace konnexa {

// Makes the standard output carry the program's bytes as written: on Windows no LF becomes
// CR LF (the log's lines end with CR LF already); on Linux a reader that has gone is an
// ordinary write error rather than a signal that ends the process.
void PrepareStandardOutput();

// Writes text to a stream as one whole and flushes it. Where the stream is a regular file (an
// output redirected into a file) and a byte cannot be written (a full disk), the file is cut
// back to where it ended before, so that it never ends in a part of the text; a pipe or a
// terminal takes what it took. Returns an empty code when all of the text went out.
std::error_code WriteWhole(std::FILE* stream, std::string_view text);

}  // namespace konnexa

#pragma once

namespace konnexa {

// Makes the standard output carry the program's bytes as written: on Windows no LF becomes
// CR LF (the log's lines end with CR LF already); on Linux a reader that has gone is an
// ordinary write error rather than a signal that ends the process.
void PrepareStandardOutput();

}  // namespace konnexa

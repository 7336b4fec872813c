#pragma once

#include <cstdio>
#include <string_view>
#include <system_error>

namespace konnexa {

// Which of the standard streams the program was started without (closed by its caller).
struct MissingStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Gives each of the standard input, output and error that the program was started without
// (closed by the caller) the null device, before any file the program opens could take its
// place and receive what is meant for the standard output or error. Call first thing. Returns
// the streams that were missing, so that a program whose output goes there can refuse to write
// into nothing. (A Windows program started without a standard handle gets none, and its writes
// fail; none is told as missing there.)
MissingStandardStreams OpenMissingStandardStreams();

// Makes the standard output carry the program's bytes as written: on Windows no LF becomes
// CR LF (the log's lines end with CR LF already); on Linux a reader that has gone, or a file
// that would grow beyond the process's file size limit, is an ordinary write error rather
// than a signal that ends the process.
void PrepareStandardOutput();

// True when the stream is a pipe whose reader has gone, so that nothing written to it can be
// read any more; found without writing. False where that cannot be told.
bool ReaderHasGone(std::FILE* stream);

// What a file or a pipe behind a standard stream gets of a text: the platform's text encoding,
// like every text file of the program, or UTF-8, which formats such as JSON demand everywhere.
enum class StreamEncoding { FileText, Utf8 };

// Writes UTF-8 text to a stream as one whole and flushes it. A console on Windows is handed the
// text as Unicode, since it would show bytes in its own code page and garble the umlauts; a
// file or a pipe gets the text's bytes in the encoding. Where the stream is a regular file (an
// output redirected into a file) and a byte cannot be written (a full disk), the file is cut
// back to where it ended before, so that it never ends in a part of the text; a pipe or a
// terminal takes what it took. A write that blocks (a reader that does not read) ends with
// the code for an interrupted call when the program is asked to end meanwhile. Returns an
// empty code when all of the text went out.
std::error_code WriteWhole(std::FILE* stream, std::string_view text,
                           StreamEncoding encoding = StreamEncoding::FileText);

// A message to the person running the program, written as WriteWhole writes text. A message
// that cannot be written has nowhere else to go, so its failure is not reported.
inline void WriteMessage(std::FILE* stream, std::string_view text) {
    (void)WriteWhole(stream, text);
}

}  // namespace konnexa

#pragma once

#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "monitor/report_list.h"

namespace konnexa {

// A date and time as the title line shows it with a day.month.year short date and a 24-hour
// long time: "24.12.2008 18:30:05".
std::string FormatLogDateTime(const std::tm& time);

// The title line's date and time of a moment, in the local time zone. The window and the
// command-line tool both write it, whatever the system's locale, so that a German log never
// carries English month names.
std::string LocalLogDateTime(std::time_t moment);

// One block of the connection log: the title line (status text, a blank, the date and time),
// the column header, the ruler, one line per row of the connection list in its present order,
// and an empty line; every line ends with CR LF. Columns are padded by characters, never cut.
// With a selection, only the rows it picks (by index) get their line.
using RowSelection = std::function<bool(std::size_t)>;
std::string ConnectionLogBlock(const ReportList& list, std::string_view statusText,
                               std::string_view dateTimeText, const RowSelection& selected = {});

// One row's line as a block holds it, from the texts of its seven columns, ended by CR LF.
void AppendConnectionLogLine(std::string& out, std::span<const std::string_view, 7> texts);

// Writes the connection list as one block into the log file, after the last refresh was one of
// the connection page (currentPage 0); otherwise it does nothing. Without append the block
// replaces the file's contents whole (see OverwriteFile), so that it holds the new block alone.
// Returns an empty code when the block was written (or nothing was to be done), else why not; the
// window ignores it, the command-line tool reports it.
std::error_code WriteConnectionLog(const ReportList& list, std::string_view statusText,
                                   int currentPage, const std::string& fileName, bool append,
                                   std::string_view dateTimeText);

}  // namespace konnexa

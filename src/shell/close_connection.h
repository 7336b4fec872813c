#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "shell/window_port.h"

namespace konnexa {

class ConnectionCloser;
class ReportList;

// The close command of the connection list. Asks whether the connection is to be closed; on
// "Ja" closes the TCP connection of the row selected once the question has been answered (the
// refresh timer runs while it is open, so that row may be another one or gone) and takes the
// row out of the list. selectedRow tells the selected row's index then, if any. A failure of
// the close goes on to the caller as PlatformError, the row left with the state 12 until the
// next refresh writes the real one back. True when a row was closed.
bool CloseSelectedConnection(WindowPort& port, ReportList& list, ConnectionCloser& closer,
                             const std::function<std::optional<std::size_t>()>& selectedRow);

// What the close command is for the selected row: enabled for an established TCP connection
// that the platform can close. familyRefused tells an established connection that stays
// closed because the platform has no way to close its address family.
struct CloseCommandState {
    bool enabled = false;
    bool familyRefused = false;
};
CloseCommandState CloseCommandFor(const ReportList& list, std::optional<std::size_t> row,
                                  const ConnectionCloser& closer);

}  // namespace konnexa

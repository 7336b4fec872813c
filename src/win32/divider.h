#pragma once

#include <windows.h>

namespace konnexa {

// Sent by a divider to its parent while it is dragged: wParam is the divider's control
// identifier, lParam the mouse position in the parent's client coordinates (MAKELPARAM).
inline constexpr UINT kDividerMovedMessage = WM_APP + 4;

// A thin bar between two panes that the person drags to share the room between them; a
// vertical one moves left and right, a horizontal one up and down. The parent places the
// panes and the divider anew at each move.
HWND CreateDivider(HWND parent, int controlId, bool vertical);

}  // namespace konnexa

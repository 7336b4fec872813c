#pragma once

#include <windows.h>

#include <functional>

#include "shell/command_table.h"
#include "win32/gui_handles.h"

namespace konnexa {

// The window's keyboard shortcuts: the commands' key chords as the window's accelerator table,
// and Ctrl+Tab and Ctrl+Shift+Tab between the pages. An Alt shortcut's Alt key, let go, does
// not open the menu bar.
class ShortcutKeys {
public:
    explicit ShortcutKeys(const CommandTable& commands);

    // One message of the loop, before anything else sees it; true when it was a shortcut of the
    // window. choosePage hears Ctrl+Tab, backwards with Shift.
    bool Translate(HWND window, MSG& message,
                   const std::function<void(bool backwards)>& choosePage);

private:
    UniqueAccelerators accelerators_;
    // An Alt shortcut was taken and the Alt key is yet to be let go.
    bool altShortcutTaken_ = false;
};

}  // namespace konnexa

#pragma once

#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>

#include "shell/command_table.h"

namespace konnexa {

// The toolbar of the connection page: six command buttons with their pictures and captions to
// the right, in the states of the shell's command table. The buttons send WM_COMMAND with the
// command's identifier to the parent.
class ToolBar {
public:
    // images may be null (buttons without pictures); it must outlive the toolbar.
    ToolBar(HWND parent, int controlId, const CommandTable& commands, HIMAGELIST images,
            HFONT font);

    HWND Handle() const { return handle_; }
    // Shows the command's state on its button, if it has one.
    void Reflect(CommandId command);
    void ReflectAll();
    // The height the toolbar needs.
    int Height() const;
    void Place(int left, int top, int width);

    // The hint of the button with this identifier, for the status bar.
    std::optional<std::string> HintOf(int id) const;

private:
    HWND handle_ = nullptr;
    const CommandTable& commands_;
};

}  // namespace konnexa

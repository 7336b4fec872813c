#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "shell/command_table.h"
#include "win32/gui_handles.h"

namespace konnexa {

// The main menu and the two popup menus, built from the shell's menu layout and command table:
// each command's caption with its shortcut text, and the enabled and checked states the table
// holds now.
class WindowMenus {
public:
    // images: the toolbar's pictures, shown beside the entries of the main menu and of the
    // tray icon's menu; may be null.
    WindowMenus(const CommandTable& commands, HIMAGELIST images);
    ~WindowMenus();

    WindowMenus(const WindowMenus&) = delete;
    WindowMenus& operator=(const WindowMenus&) = delete;

    // The main menu. The window takes it (SetMenu) and destroys it with itself.
    HMENU TakeMainMenu();
    // The menu of the connection, adapter and routing lists.
    HMENU PopupMenu1() const { return popupMenu1_.Get(); }
    // The menu of the notification-area icon.
    HMENU PopupMenu3() const { return popupMenu3_.Get(); }

    // Shows the command's state in every menu that has it.
    void Reflect(CommandId command);
    void ReflectAll();

    // The hint of a menu entry, shown in the status bar while the entry is selected.
    std::string HintOf(int itemId) const;

private:
    const CommandTable& commands_;
    HMENU mainMenu_ = nullptr;
    bool mainMenuTaken_ = false;
    // PopupMenu1: the context menu of the connection, adapter and routing lists.
    UniqueMenu popupMenu1_;
    // PopupMenu3: the menu of the notification-area icon.
    UniqueMenu popupMenu3_;
    // The entries' pictures; the menus only borrow them.
    std::vector<UniqueGdiObject> bitmaps_;

    void SetPictures(HMENU menu, HIMAGELIST images, bool popupMenu);
};

}  // namespace konnexa

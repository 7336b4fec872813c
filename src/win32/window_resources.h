#pragma once

#include <windows.h>

#include <commctrl.h>

#include "win32/gui_handles.h"

namespace konnexa {

// The fonts, pictures and icons the window and its pages draw with, made for the window's dpi;
// they outlive every control that uses them.
class WindowResources {
public:
    explicit WindowResources(int dpi);

    // The desktop's message font, for the controls.
    HFONT Font() const { return static_cast<HFONT>(font_.Get()); }
    // The lists' fixed-pitch font.
    HFONT ListFont() const { return static_cast<HFONT>(listFont_.Get()); }
    // The tool bar's and menus' pictures, and the lists' rows'; null where missing.
    HIMAGELIST ToolbarImages() const { return toolbarImages_.Get(); }
    HIMAGELIST ListImages() const { return listImages_.Get(); }
    HICON Icon() const { return icon_.Get(); }
    HICON SmallIcon() const { return smallIcon_.Get(); }
    // Registers the main window's class with the icons, once; false when it cannot be.
    bool RegisterWindowClass() const;

private:
    UniqueGdiObject font_;
    UniqueGdiObject listFont_;
    UniqueImageList toolbarImages_;
    UniqueImageList listImages_;
    UniqueIcon icon_;
    UniqueIcon smallIcon_;
};

}  // namespace konnexa

#pragma once

#include <windows.h>

#include <commctrl.h>

#include "platform/windows/unique_handle.h"

namespace konnexa {

inline HWND NullWindow() {
    return nullptr;
}
inline HMENU NullMenu() {
    return nullptr;
}
inline HIMAGELIST NullImageList() {
    return nullptr;
}
inline HGDIOBJ NullGdiObject() {
    return nullptr;
}
inline HICON NullIcon() {
    return nullptr;
}
inline HACCEL NullAccelerators() {
    return nullptr;
}

// Windows, menus, image lists, fonts and brushes, icons and accelerator tables that are
// released with their owner. A child window or a menu handed to a window belongs to that
// window and is not held in one of these.
using UniqueWindow = UniqueWinHandle<HWND, DestroyWindow, NullWindow>;
using UniqueMenu = UniqueWinHandle<HMENU, DestroyMenu, NullMenu>;
using UniqueImageList = UniqueWinHandle<HIMAGELIST, ImageList_Destroy, NullImageList>;
using UniqueGdiObject = UniqueWinHandle<HGDIOBJ, DeleteObject, NullGdiObject>;
using UniqueIcon = UniqueWinHandle<HICON, DestroyIcon, NullIcon>;
using UniqueAccelerators = UniqueWinHandle<HACCEL, DestroyAcceleratorTable, NullAccelerators>;

// A GDI object selected into a device context for a scope.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~Selected() { SelectObject(dc_, old_); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace konnexa

#include "win32/menus.h"

#include <commctrl.h>

#include <span>
#include <string_view>

#include "platform/windows/wide_text.h"
#include "shell/window_layout.h"
#include "win32/control_ids.h"

namespace konnexa {

namespace {

void Append(HMENU menu, const CommandTable& commands, std::span<const MenuEntry> entries) {
    for (const MenuEntry& entry : entries) {
        if (!entry) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        // The caption and, after a tab, the shortcut text, which the menu shows on the right.
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(ControlIdOf(*entry)),
                    WideFromUtf8(commands.Info(*entry).menuText).c_str());
    }
}

HMENU SubMenu(HMENU bar, std::string_view title) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu),
                WideFromUtf8(title).c_str());
    return menu;
}

// One picture of the image list as a 32-bit bitmap with its transparency, as menus draw it.
HBITMAP MenuPicture(HIMAGELIST images, int index) {
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(images, &width, &height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (picture == nullptr || dc == nullptr) {
        if (dc != nullptr) {
            DeleteDC(dc);
        }
        return picture;
    }
    // Drawn onto transparent black, the picture keeps its own transparency.
    HGDIOBJ old = SelectObject(dc, picture);
    ImageList_DrawEx(images, index, dc, 0, 0, width, height, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
    SelectObject(dc, old);
    DeleteDC(dc);
    return picture;
}

}  // namespace

WindowMenus::WindowMenus(const CommandTable& commands, HIMAGELIST images)
    : commands_(commands),
      mainMenu_(CreateMenu()),
      popupMenu1_(CreatePopupMenu()),
      popupMenu3_(CreatePopupMenu()) {
    if (mainMenu_ != nullptr) {
        for (const MenuLayout& layout : MainMenuLayout()) {
            Append(SubMenu(mainMenu_, layout.title), commands_, layout.entries);
        }
    }
    if (popupMenu1_) {
        Append(popupMenu1_.Get(), commands_, ListPopupMenuLayout());
    }
    if (popupMenu3_) {
        Append(popupMenu3_.Get(), commands_, TrayPopupMenuLayout());
        // The default entry, which the system shows in bold.
        SetMenuDefaultItem(popupMenu3_.Get(), static_cast<UINT>(ControlIdOf(kTrayDefaultCommand)),
                           FALSE);
    }
    if (images != nullptr) {
        SetPictures(mainMenu_, images, false);
        SetPictures(popupMenu3_.Get(), images, true);
        // Pictures and check marks share one column: every entry's text then starts at the
        // same place whether it has a picture or not, and no text reaches into the shortcuts'
        // column (where they have columns of their own, Wine measures the entries without a
        // picture as if their text started the picture's width further left).
        MENUINFO style{};
        style.cbSize = sizeof(style);
        style.fMask = MIM_STYLE | MIM_APPLYTOSUBMENUS;
        style.dwStyle = MNS_CHECKORBMP;
        for (HMENU menu : {mainMenu_, popupMenu3_.Get()}) {
            if (menu != nullptr) {
                SetMenuInfo(menu, &style);
            }
        }
    }
    ReflectAll();
}

void WindowMenus::SetPictures(HMENU menu, HIMAGELIST images, bool popupMenu) {
    if (menu == nullptr) {
        return;
    }
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (HMENU sub = GetSubMenu(menu, position); sub != nullptr) {
            SetPictures(sub, images, popupMenu);
            continue;
        }
        const auto command = CommandOfControlId(static_cast<int>(GetMenuItemID(menu, position)));
        if (!command) {
            continue;
        }
        const int image = MenuImageIndex(commands_, *command);
        if (image < 0) {
            continue;
        }
        HBITMAP picture = MenuPicture(images, image);
        if (picture == nullptr) {
            continue;
        }
        bitmaps_.emplace_back(picture);
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_BITMAP;
        item.hbmpItem = picture;
        SetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &item);
    }
}

WindowMenus::~WindowMenus() {
    if (!mainMenuTaken_ && mainMenu_ != nullptr) {
        DestroyMenu(mainMenu_);
    }
}

HMENU WindowMenus::TakeMainMenu() {
    mainMenuTaken_ = true;
    return mainMenu_;
}

void WindowMenus::Reflect(CommandId command) {
    const CommandState& state = commands_.State(command);
    const auto id = static_cast<UINT>(ControlIdOf(command));
    for (HMENU menu : {mainMenu_, popupMenu1_.Get(), popupMenu3_.Get()}) {
        if (menu == nullptr) {
            continue;
        }
        EnableMenuItem(menu, id, MF_BYCOMMAND | (state.enabled ? MF_ENABLED : MF_GRAYED));
        CheckMenuItem(menu, id, MF_BYCOMMAND | (state.checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

void WindowMenus::ReflectAll() {
    for (int index = 0; index < CommandTable::Count(); ++index) {
        Reflect(CommandTable::At(index));
    }
}

std::string WindowMenus::HintOf(int itemId) const {
    const auto command = CommandOfControlId(itemId);
    return command ? commands_.Info(*command).hint : std::string();
}

}  // namespace konnexa

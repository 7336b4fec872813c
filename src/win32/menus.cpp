#include "win32/menus.h"

#include <commctrl.h>

#include <initializer_list>

#include "platform/windows/wide_text.h"
#include "win32/control_ids.h"

namespace konnexa {

namespace {

// One entry of a menu: a command of the table, an entry of the window's own or a separator.
struct Entry {
    enum Kind { Command, Item, Separator } kind;
    CommandId command = CommandId::Save;
    int itemId = 0;
    const char* caption = "";
};

Entry Cmd(CommandId command) {
    return {Entry::Command, command};
}
Entry Own(int itemId, const char* caption) {
    return {Entry::Item, CommandId::Save, itemId, caption};
}
constexpr Entry kSeparator{Entry::Separator};

std::wstring CommandCaption(const CommandInfo& info) {
    std::wstring caption = WideFromUtf8(info.caption);
    if (!info.shortcutText.empty()) {
        caption += L'\t';
        caption += WideFromUtf8(info.shortcutText);
    }
    return caption;
}

void Append(HMENU menu, const CommandTable& commands, std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) {
        switch (entry.kind) {
            case Entry::Separator:
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                break;
            case Entry::Command:
                AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(ControlIdOf(entry.command)),
                            CommandCaption(commands.Info(entry.command)).c_str());
                break;
            case Entry::Item:
                AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(entry.itemId),
                            WideFromUtf8(entry.caption).c_str());
                break;
        }
    }
}

HMENU SubMenu(HMENU bar, const wchar_t* title) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu), title);
    return menu;
}

constexpr int kExitImage = 8;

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
        Append(SubMenu(mainMenu_, L"&Datei"), commands_,
               {Cmd(CommandId::Save), Cmd(CommandId::SaveAs), kSeparator, Cmd(CommandId::Exit)});
        Append(SubMenu(mainMenu_, L"&Ansicht"), commands_,
               {Cmd(CommandId::StatusBar), Own(IdAutoHint, "Hinweise in der Statusbar"),
                Own(IdTrayOption, "In Infobereich minimieren"), kSeparator,
                Cmd(CommandId::AutoRefresh), kSeparator, Cmd(CommandId::Refresh)});
        Append(SubMenu(mainMenu_, L"&Hilfe"), commands_,
               {Cmd(CommandId::About), kSeparator, Own(IdShortcutList, "Tastaturbelegung"),
                kSeparator, Own(IdFirewall, "Windows FireWall Einstellungen"),
                Own(IdProgramFolder, "Programm Ordner"), Own(IdIniFile, "Programm IniFile")});
    }
    if (popupMenu1_) {
        Append(popupMenu1_.Get(), commands_,
               {Cmd(CommandId::AllEndpoints), Cmd(CommandId::ByName), Cmd(CommandId::ShowUdp),
                kSeparator, Cmd(CommandId::CloseConnection), kSeparator, Cmd(CommandId::Refresh)});
    }
    if (popupMenu3_) {
        Append(popupMenu3_.Get(), commands_,
               {Cmd(CommandId::Open), kSeparator, Cmd(CommandId::Terminate)});
        // The default entry, which the system shows in bold.
        SetMenuDefaultItem(popupMenu3_.Get(), static_cast<UINT>(ControlIdOf(CommandId::Open)),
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
    SetItemChecked(IdAutoHint, true);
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
        // The exit entry of the file menu has the picture of the tray's exit command.
        const int image =
            *command == CommandId::Exit ? kExitImage : commands_.Info(*command).imageIndex;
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

void WindowMenus::SetItemChecked(int itemId, bool checked) {
    if (mainMenu_ != nullptr) {
        CheckMenuItem(mainMenu_, static_cast<UINT>(itemId),
                      MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

bool WindowMenus::ItemChecked(int itemId) const {
    return mainMenu_ != nullptr &&
           (GetMenuState(mainMenu_, static_cast<UINT>(itemId), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

std::string WindowMenus::HintOf(int itemId) const {
    if (const auto command = CommandOfControlId(itemId)) {
        return commands_.Info(*command).hint;
    }
    switch (itemId) {
        case IdAutoHint:
            return "Hinweise in der Statusbar anzeigen";
        case IdTrayOption:
            return "In den Infobereich (TNA) minimieren statt das Programm zu beenden. Ende "
                   "über Menü im Infobereich!";
        default:
            return {};
    }
}

}  // namespace konnexa

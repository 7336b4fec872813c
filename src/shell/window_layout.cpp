#include "shell/window_layout.h"

#include "shell/command_table.h"

namespace konnexa {

namespace {

constexpr MenuEntry kSeparator = std::nullopt;

constexpr MenuEntry kFileMenu[] = {CommandId::Save, CommandId::SaveAs, kSeparator, CommandId::Exit};
constexpr MenuEntry kViewMenu[] = {
    CommandId::StatusBar, CommandId::AutoHint,         CommandId::TrayIcon,
    kSeparator,           CommandId::HighlightChanges, CommandId::TrafficColumns,
    CommandId::ShowIpv6,  CommandId::GroupByProcess,   CommandId::Filter,
    kSeparator,           CommandId::AutoRefresh,      kSeparator,
    CommandId::Refresh,
};
constexpr MenuEntry kHelpMenu[] = {
    CommandId::About,   kSeparator,          CommandId::ShortcutList,
    kSeparator,         CommandId::Firewall, CommandId::ProgramFolder,
    CommandId::IniFile,
};
constexpr MenuLayout kMainMenu[] = {
    {"&Datei", kFileMenu},
    {"&Ansicht", kViewMenu},
    {"&Hilfe", kHelpMenu},
};

constexpr MenuEntry kListPopupMenu[] = {
    CommandId::AllEndpoints,
    CommandId::ByName,
    CommandId::ShowUdp,
    CommandId::ShowIpv6,
    kSeparator,
    CommandId::CloseConnection,
    kSeparator,
    CommandId::Refresh,
};
constexpr MenuEntry kTrayPopupMenu[] = {CommandId::Open, kSeparator, CommandId::Terminate};

constexpr int kExitImage = 8;

constexpr ToolButtonLayout kToolBar[] = {
    {CommandId::AllEndpoints, true, {}},
    {CommandId::ShowUdp, false, {}},
    {CommandId::ByName, true, {}},
    {CommandId::CloseConnection, false, "Verbindung trennen (Strg+K)"},
    {CommandId::Refresh, false, {}},
    {CommandId::Save, false, {}},
};

}  // namespace

std::span<const MenuLayout> MainMenuLayout() {
    return kMainMenu;
}

std::span<const MenuEntry> ListPopupMenuLayout() {
    return kListPopupMenu;
}

std::span<const MenuEntry> TrayPopupMenuLayout() {
    return kTrayPopupMenu;
}

int MenuImageIndex(const CommandTable& commands, CommandId id) {
    return id == CommandId::Exit ? kExitImage : commands.Info(id).imageIndex;
}

std::span<const ToolButtonLayout> ToolBarLayout() {
    return kToolBar;
}

}  // namespace konnexa

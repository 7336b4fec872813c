#pragma once

namespace konnexa {

// The window's commands in the order of its command table: every menu entry of the window is
// one of them. Those after Append are the view and help menus' own entries and the connection
// page's options.
enum class CommandId : int {
    Save,
    SaveAs,
    Exit,
    StatusBar,
    AutoRefresh,
    ByName,
    AllEndpoints,
    CloseConnection,
    Refresh,
    About,
    Open,
    Terminate,
    Connections,
    Arp,
    IpAddress,
    Nic,
    Route,
    Interface,
    ShowUdp,
    Autosave,
    Append,
    AutoHint,
    TrayIcon,
    ShortcutList,
    Firewall,
    ProgramFolder,
    IniFile,
    HighlightChanges,
    TrafficColumns,
    Filter,
    ShowIpv6,
    GroupByProcess,
};
inline constexpr int kCommandCount = 32;

}  // namespace konnexa

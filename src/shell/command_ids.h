#pragma once

namespace konnexa {

// The window's commands in the order of its command table.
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
};
inline constexpr int kCommandCount = 21;

}  // namespace konnexa

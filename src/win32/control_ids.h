#pragma once

#include <windows.h>

#include <optional>

#include "shell/command_ids.h"

namespace konnexa {

// Identifiers of the main window's menu entries and controls, as WM_COMMAND and WM_NOTIFY
// carry them. The commands of the shell's table come first, one identifier each in the
// table's order.
inline constexpr int kCommandIdBase = 1000;

inline int ControlIdOf(CommandId command) {
    return kCommandIdBase + static_cast<int>(command);
}
inline std::optional<CommandId> CommandOfControlId(int id) {
    if (id < kCommandIdBase || id >= kCommandIdBase + kCommandCount) {
        return std::nullopt;
    }
    return static_cast<CommandId>(id - kCommandIdBase);
}

// The window's controls.
enum ControlId : int {
    IdPageControl = 1200,
    IdToolBar,
    IdStatusBar,
    IdTrackBar,
    IdAutoRefreshBox,
    IdAutosaveBox,
    IdAppendBox,
    IdLogFileEdit,
    IdLogFileButton,
    IdPanel,
    // The statistics page's dividers: between its halves, in the left half, between the TCP
    // and UDP lists, above the ICMP list.
    IdDividerHalves,
    IdDividerLeft,
    IdDividerTcpUdp,
    IdDividerIcmp,
    // The statistics page's throughput graph.
    IdThroughputGraph,
    // The connection page's bar above its list: the filter field with its caption, and the
    // row count with the change line.
    IdFilterCaption,
    IdFilterEdit,
    IdFilterFacts,
    // The page "Verbrauch": its pane and, inside it, its table of programs.
    IdUsagePage,
    IdUsageList,
    // The lists, one identifier each in the order of the shell's lists.
    IdFirstList = 1300,
};

// Window messages of the program's own.
inline constexpr UINT kTrayIconMessage = WM_APP + 1;

}  // namespace konnexa

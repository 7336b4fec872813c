/*
 * Holds the fixed layouts of the main menu, the pop-up menus and the tool bar as tables of command
 * ids, with separators as empty MenuEntry values, and measures the status bar's panels. The status
 * bar functions fit together: StatusPanelLongestTexts gives texts a front end can measure, and
 * StatusPanelWidth takes the widest of those measurements or the scaled designed width.
 * StatusPanelEdges then turns the widths into the panels' running right edges.
 */
#include "shell/window_layout.h"

#include <algorithm>

#include "shell/command_table.h"
#include "shell/page_layout.h"
#include "shell/refresh_cycle.h"
#include "texts/commands.h"
#include "texts/window.h"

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
    {texts::kFileMenuTitle, kFileMenu},
    {texts::kViewMenuTitle, kViewMenu},
    {texts::kHelpMenuTitle, kHelpMenu},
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

// Exit's menu image is this fixed index instead of the one the command table gives.
constexpr int kExitImage = 8;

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
    // The close button's hint names its command's key.
    static const std::string closeHint =
        HintWithKey(texts::kCloseConnectionButtonHint,
                    CommandTable::DesignedShortcut(CommandId::CloseConnection));
    static const ToolButtonLayout toolBar[] = {
        {CommandId::AllEndpoints, true, {}}, {CommandId::ShowUdp, false, {}},
        {CommandId::ByName, true, {}},       {CommandId::CloseConnection, false, closeHint},
        {CommandId::Refresh, false, {}},     {CommandId::Save, false, {}},
    };
    return toolBar;
}

std::vector<std::string> StatusPanelLongestTexts(int panel, const CommandTable& commands) {
    if (panel < 0 || panel >= kStatusPanelCount) {
        return {};
    }
    std::vector<std::string> texts;
    const std::string_view designed = kStatusPanels[panel].designedText;
    if (!designed.empty()) {
        texts.emplace_back(designed);
    }
    switch (panel) {
        case 0:
            // A seven-digit count stands for the widest count text the panel is measured for.
            texts.push_back(RefreshCountText(9999999));
            break;
        case 1:
            texts.push_back(AutoRefreshStatusText(true));
            break;
        case 2:
            // The refresh writes the page command's hint.
            for (int page = 0; page <= PageStatistics; ++page) {
                // Each page from 0 through PageStatistics is tried; a page without a page command
                // adds no text.
                if (const auto command = commands.FindPageAction(page)) {
                    texts.push_back(commands.Info(*command).hint);
                }
            }
            break;
        default:
            break;
    }
    return texts;
}

int StatusPanelWidth(int panel, std::span<const int> neededWidths, int dpi) {
    if (panel < 0 || panel >= kStatusPanelCount) {
        return 0;
    }
    // The designed width is scaled to the dpi and then widened to the widest measured text, never
    // narrowed.
    int width = ScaledLength(kStatusPanels[panel].width, dpi);
    for (const int needed : neededWidths) {
        width = std::max(width, needed);
    }
    return width;
}

std::array<int, kStatusPanelCount> StatusPanelEdges(
    std::span<const int, kStatusPanelCount> widths) {
    std::array<int, kStatusPanelCount> edges{};
    int edge = 0;
    bool restTaken = false;
    for (int panel = 0; panel < kStatusPanelCount; ++panel) {
        const auto index = static_cast<std::size_t>(panel);
        // Edges are running sums of the widths: 100, 80 and then a panel that takes the rest give
        // 100, 180 and -1. That panel and every panel after it get -1, and their widths are not
        // added.
        if (restTaken || kStatusPanels[panel].takesRest) {
            restTaken = true;
            edges[index] = -1;
            continue;
        }
        edge += widths[index];
        edges[index] = edge;
    }
    return edges;
}

}  // namespace konnexa

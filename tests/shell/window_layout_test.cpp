#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "shell/command_table.h"
#include "shell/window_layout.h"

namespace konnexa {
namespace {

std::vector<CommandId> CommandsOf(std::span<const MenuEntry> entries) {
    std::vector<CommandId> commands;
    for (const MenuEntry& entry : entries) {
        if (entry) {
            commands.push_back(*entry);
        }
    }
    return commands;
}

// Every command is reachable from a menu, except the page commands, which only their keys
// reach, and the two file options, which are check boxes of the options page; no menu has a
// command twice.
TEST(WindowLayout, EveryCommandHasItsPlaceInTheMenus) {
    const CommandTable table;
    std::vector<std::vector<CommandId>> menus;
    for (const MenuLayout& menu : MainMenuLayout()) {
        menus.push_back(CommandsOf(menu.entries));
    }
    menus.push_back(CommandsOf(ListPopupMenuLayout()));
    menus.push_back(CommandsOf(TrayPopupMenuLayout()));

    std::set<std::string> missing;
    for (int index = 0; index < CommandTable::Count(); ++index) {
        const CommandId id = CommandTable::At(index);
        bool found = false;
        for (const std::vector<CommandId>& menu : menus) {
            const auto count = std::count(menu.begin(), menu.end(), id);
            EXPECT_LE(count, 1) << table.Info(id).name;
            found = found || count > 0;
        }
        if (!found) {
            missing.insert(table.Info(id).name);
        }
    }
    EXPECT_EQ(missing,
              (std::set<std::string>{"actConnections", "actARP", "actIPAddress", "actNIC",
                                     "actRoute", "actInterface", "actAutosave", "actAppend"}));
    EXPECT_NE(std::find(menus.back().begin(), menus.back().end(), kTrayDefaultCommand),
              menus.back().end());
}

TEST(WindowLayout, MenusToolbarAndPanelsAsDesigned) {
    const CommandTable table;
    std::vector<std::string> titles;
    for (const MenuLayout& menu : MainMenuLayout()) {
        titles.emplace_back(menu.title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"&Datei", "&Ansicht", "&Hilfe"}));
    EXPECT_EQ(CommandsOf(ListPopupMenuLayout()),
              (std::vector<CommandId>{CommandId::AllEndpoints, CommandId::ByName,
                                      CommandId::ShowUdp, CommandId::ShowIpv6,
                                      CommandId::CloseConnection, CommandId::Refresh}));
    // The exit entry shows the tray's exit picture; the others their command's.
    EXPECT_EQ(MenuImageIndex(table, CommandId::Exit), 8);
    EXPECT_EQ(MenuImageIndex(table, CommandId::Refresh), table.Info(CommandId::Refresh).imageIndex);

    std::vector<std::string> buttons;
    for (const ToolButtonLayout& button : ToolBarLayout()) {
        buttons.push_back(std::string(table.Info(button.command).name) +
                          (button.checkButton ? " check" : "") +
                          (button.hint.empty() ? "" : " " + std::string(button.hint)));
    }
    EXPECT_EQ(buttons,
              (std::vector<std::string>{"actAllEndpoints check", "actShowUDP", "actByName check",
                                        "actCloseConnection Verbindung trennen (Strg+K)",
                                        "actRefresh", "actSave"}));
    EXPECT_EQ(kStatusPanels[0].designedText, "mal Aktualisiert");
    EXPECT_EQ(kStatusPanels[3].width, 50);
    EXPECT_EQ(kPageCaptions[PageOptions], "Optionen");
}

// A panel that the window sizes once is measured with the longest texts the program writes into
// it, so that none is cut later.
TEST(WindowLayout, StatusPanelsKnowTheirLongestTexts) {
    const CommandTable table;
    EXPECT_EQ(StatusPanelLongestTexts(0, table),
              (std::vector<std::string>{"mal Aktualisiert", "9999999 mal Aktualisiert"}));
    EXPECT_EQ(StatusPanelLongestTexts(1, table),
              (std::vector<std::string>{"Automatisch aktualisieren", "Automatisch Aktualisieren"}));
    EXPECT_EQ(StatusPanelLongestTexts(2, table),
              (std::vector<std::string>{"Verbindungs Tabelle", "ARP Tabelle", "IP Address Tabelle",
                                        "NIC Tabelle", "Routing Tabelle", "Interface Statistik"}));
    EXPECT_EQ(StatusPanelLongestTexts(3, table), (std::vector<std::string>{"Application Hint"}));
    EXPECT_TRUE(StatusPanelLongestTexts(4, table).empty());
    EXPECT_TRUE(StatusPanelLongestTexts(-1, table).empty());
}

// A panel keeps its designed width unless a text needs more; the panels' edges add up their
// widths, and the last panel runs to the end of the bar.
TEST(WindowLayout, StatusPanelsGrowWhereATextNeedsMore) {
    struct Case {
        const char* name;
        int panel;
        std::vector<int> needed;
        int dpi;
        int width;
    };
    const Case cases[] = {
        {"nothing measured", 0, {}, 96, 120},
        {"texts that fit", 1, {90, 150}, 96, 150},
        {"one text needs more", 2, {140, 171, 160}, 96, 171},
        {"designed width at a larger dpi", 0, {200}, 192, 240},
        {"text wider than the scaled width", 1, {260}, 144, 260},
        {"the last panel's least width", 3, {118}, 96, 118},
        {"no such panel", 4, {100}, 96, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatusPanelWidth(c.panel, c.needed, c.dpi), c.width) << c.name;
    }

    EXPECT_TRUE(kStatusPanels[3].takesRest);
    const int designed[] = {120, 150, 150, 50};
    EXPECT_EQ(StatusPanelEdges(designed), (std::array<int, kStatusPanelCount>{120, 270, 420, -1}));
    const int grown[] = {131, 150, 171, 400};
    EXPECT_EQ(StatusPanelEdges(grown), (std::array<int, kStatusPanelCount>{131, 281, 452, -1}));
}

}  // namespace
}  // namespace konnexa

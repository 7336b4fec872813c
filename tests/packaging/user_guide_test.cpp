#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "monitor/connection_traffic.h"
#include "shell/command_table.h"
#include "shell/connection_view_settings.h"
#include "shell/throughput_graph_settings.h"
#include "shell/window_layout.h"
#include "shell/window_settings.h"
#include "support/utf8_text.h"

namespace konnexa {
namespace {

std::string UserGuide() {
    std::ifstream file(KONNEXA_USER_GUIDE, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The guide is what people read to learn the keys: every shortcut that the window's commands
// have is named there, as the menus write it.
TEST(UserGuide, NamesEveryShortcutOfTheWindow) {
    const std::string guide = UserGuide();
    ASSERT_FALSE(guide.empty()) << KONNEXA_USER_GUIDE;
    const CommandTable table;
    int shortcuts = 0;
    for (int index = 0; index < CommandTable::Count(); ++index) {
        const CommandInfo& info = table.Info(CommandTable::At(index));
        if (info.shortcutText.empty()) {
            continue;
        }
        ++shortcuts;
        EXPECT_NE(guide.find(info.shortcutText), std::string::npos)
            << info.name << " (" << info.caption << ") has " << info.shortcutText;
    }
    EXPECT_GT(shortcuts, 0);
}

// Runs of blanks and line breaks as one blank: a name may be wrapped in the guide.
std::string Collapsed(std::string_view text) {
    std::string collapsed;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (!blank) {
            collapsed += c;
        } else if (!collapsed.empty() && collapsed.back() != ' ') {
            collapsed += ' ';
        }
    }
    return collapsed;
}

// The guide names what the window shows by the window's own words: every page, every command
// of its menus and of the tray icon's menu, the traffic columns and the settings file's
// sections.
TEST(UserGuide, NamesPagesMenusColumnsAndSettingsAsTheWindowDoes) {
    const std::string guide = Collapsed(UserGuide());
    ASSERT_FALSE(guide.empty()) << KONNEXA_USER_GUIDE;
    const auto expectNamed = [&guide](std::string_view name, std::string_view what) {
        EXPECT_NE(guide.find(Collapsed(name)), std::string::npos) << what << ": " << name;
    };
    for (const std::string_view page : kPageCaptions) {
        expectNamed(page, "page");
    }
    const CommandTable table;
    const auto expectEntries = [&](std::span<const MenuEntry> entries, std::string_view menu) {
        for (const MenuEntry& entry : entries) {
            if (entry) {
                expectNamed(table.Info(*entry).caption, menu);
            }
        }
    };
    for (const MenuLayout& menu : MainMenuLayout()) {
        expectEntries(menu.entries, menu.title);
    }
    expectEntries(TrayPopupMenuLayout(), "tray menu");
    for (const std::string_view caption : kTrafficColumnCaptions) {
        expectNamed(caption, "traffic column");
    }
    for (const char* section :
         {kMainFormSection, kConnectionViewSection, kThroughputGraphSection}) {
        expectNamed("[" + std::string(section) + "]", "settings section");
    }
}

// Plain text that an 80-column terminal and every editor show without wrapping.
TEST(UserGuide, LinesFitEightyColumns) {
    std::istringstream lines(UserGuide());
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        EXPECT_LE(CharacterCount(line), 79U) << "line " << number << ": " << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << "line " << number;
    }
}

}  // namespace
}  // namespace konnexa

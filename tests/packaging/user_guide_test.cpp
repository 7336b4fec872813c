#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "shell/command_table.h"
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

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shortcut_list.h"
#include "support/fixed_collator.h"

namespace konnexa {
namespace {

using Kind = ShortcutOwnerKind;

TEST(LongHint, IsThePartAfterTheFirstBar) {
    EXPECT_EQ(LongHint("kurz|lang"), "lang");
    EXPECT_EQ(LongHint("kurz|lang|mehr"), "lang|mehr");
    EXPECT_EQ(LongHint("ohne Strich"), "ohne Strich");
    EXPECT_EQ(LongHint("kurz|"), "");
    EXPECT_EQ(LongHint(""), "");
}

TEST(ShortcutText, ModifiersInTheirOrderBeforeTheKey) {
    EXPECT_EQ(ShortcutText(false, false, false, "F5"), "F5");
    EXPECT_EQ(ShortcutText(true, true, true, "Entf"), "Umsch+Strg+Alt+Entf");
    EXPECT_EQ(ShortcutText(false, true, true, "0"), "Strg+Alt+0");
    EXPECT_EQ(ShortcutText(true, true, false, ""), "");
}

TEST(ShortcutRows, CountsCommandsAndFreeMenuItemsSortedByTheirKeys) {
    const std::vector<ShortcutComponent> components = {
        {Kind::Command, "Strg+S", "Speichern", "Speichern  /a.txt"},
        {Kind::MenuItemOfCommand, "Strg+S", "Speichern", "Speichern"},
        {Kind::Command, "", "Ohne Taste", "nie"},
        {Kind::MenuItem, "F2", "Eigener Eintrag", "kurz|lang"},
        {Kind::Other, "F3", "Knopf", "nie"},
        {Kind::Command, "Alt+F4", "Beenden", "Programm beenden"},
        {Kind::MenuItem, "F2", "Zweiter Eintrag", ""},
        {Kind::Command, "Alt+0", "Verbindungen", "Verbindungs Tabelle"},
    };
    const FixedCollator caseSensitive(false);
    const std::vector<ShortcutRow> rows = ShortcutRows(components, caseSensitive);
    std::vector<std::string> texts;
    for (const ShortcutRow& row : rows) {
        texts.push_back(row.keys + "|" + row.function + "|" + row.longHint);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Alt+0|Verbindungen|Verbindungs Tabelle",
                         "Alt+F4|Beenden|Programm beenden",
                         "F2|Eigener Eintrag|lang",
                         "F2|Zweiter Eintrag|",
                         "Strg+S|Speichern|Speichern  /a.txt",
                     }));
    EXPECT_TRUE(ShortcutRows({}, caseSensitive).empty());
}

}  // namespace
}  // namespace konnexa

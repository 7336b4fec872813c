/*
 * Tests how ShortcutRows turns a CommandTable into the window's list of shortcuts, and how
 * LongHint splits a hint at its bar. Each row joins the keys, the function name and the long hint.
 * The long hint is the part after the first bar, or the whole hint when there is no bar.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "shell/command_table.h"
#include "shell/shortcut_list.h"
#include "support/fixed_collator.h"

namespace konnexa {
namespace {

// Only the first bar splits, so the rest, later bars included, is the long hint. A text without a
// bar comes back whole, and a trailing bar leaves an empty long hint.
TEST(LongHint, IsThePartAfterTheFirstBar) {
    EXPECT_EQ(LongHint("kurz|lang"), "lang");
    EXPECT_EQ(LongHint("kurz|lang|mehr"), "lang|mehr");
    EXPECT_EQ(LongHint("ohne Strich"), "ohne Strich");
    EXPECT_EQ(LongHint("kurz|"), "");
    EXPECT_EQ(LongHint(""), "");
}

// The window's list: every command with a shortcut, and nothing else, sorted by the keys.
TEST(ShortcutRows, ListTheCommandsWithAShortcutSortedByTheirKeys) {
    CommandTable table;
    // This hint has no bar, so it appears unchanged, both spaces included, as the long hint of the
    // Strg+S row.
    table.SetHint(CommandId::Save, "Speichern  /home/a/log.txt");
    const FixedCollator caseSensitive(false);
    std::vector<std::string> texts;
    for (const ShortcutRow& row : ShortcutRows(table, caseSensitive)) {
        texts.push_back(row.keys + "|" + row.function + "|" + row.longHint);
    }
    // Rows sort by their key text under the given collator: the Alt+ keys first, then F1 and F5,
    // then the Strg+ keys. The Strg+K row has an empty long hint.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Alt+0|Verbindungs Tabelle|Verbindungs Tabelle",
                         "Alt+1|ARP Tabelle|ARP Tabelle",
                         "Alt+2|IP Address Tabelle|IP Address Tabelle",
                         "Alt+3|NIC Tabelle|NIC Tabelle",
                         "Alt+4|Routing Tabelle|Routing Tabelle",
                         "Alt+5|Interface Statistik|Interface Statistik",
                         "Alt+F4|Beenden|Programm beenden",
                         "F1|Info vom Autor|Hilfe",
                         "F5|Aktualisieren|Aktualisieren (F5)",
                         "Strg+A|Alle Endpunkte|Zeigt auch die nicht verbundenen Ports (Abhören, "
                         "Wartend) (Strg+A)",
                         "Strg+F|Verbindungen filtern|Verbindungen nach Text filtern (Strg+F)",
                         "Strg+G|Nach Prozess gruppieren|Eine Zeile je Prozess zeigen, die sich zu "
                         "ihren Verbindungen öffnet (Strg+G)",
                         "Strg+K|Verbindung trennen|",
                         "Strg+N|Namen auflösen|IPs auflösen und Namen statt IP anzeigen (Strg+N)",
                         "Strg+R|Automatisch aktualisieren|Automatisch Aktualisieren (Strg+R)",
                         "Strg+S|Verbindungen speichern|Speichern  /home/a/log.txt",
                         "Strg+U|UDP anzeigen|User Datagram Protocol (UDP) anzeigen (Strg+U)",
                     }));
}

// A hint with a bar gives its long part.
TEST(ShortcutRows, ShowTheLongPartOfAHint) {
    CommandTable table;
    // Setting a hint with a bar on Refresh changes what the F5 row shows, so the rows read the
    // table's current hints.
    table.SetHint(CommandId::Refresh, "kurz|lang");
    const FixedCollator caseSensitive(false);
    const std::vector<ShortcutRow> rows = ShortcutRows(table, caseSensitive);
    const auto refresh = std::find_if(rows.begin(), rows.end(),
                                      [](const ShortcutRow& row) { return row.keys == "F5"; });
    ASSERT_NE(refresh, rows.end());
    EXPECT_EQ(refresh->longHint, "lang");
}

}  // namespace
}  // namespace konnexa

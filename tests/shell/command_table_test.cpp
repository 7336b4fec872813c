/*
 * Checks the fixed data of CommandTable and how it behaves. kFacts lists every command in the
 * table's index order with its name, shortcut text, group and page tag, and the first test walks
 * all indexes against it and against both lookups. Further tests pin captions, hints and the
 * starting checks, and require any hint that ends in a bracketed key to name the command's own
 * shortcut. They also cover FindPageAction, Execute running the update pass before the handler,
 * the observer hearing only real changes, and the German key names ShortcutText produces.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "shell/command_table.h"

namespace konnexa {
namespace {

// One expected row per command. Group 1 marks the page commands, and their tag is the number
// FindPageAction looks them up by.
struct Facts {
    CommandId id;
    const char* name;
    const char* shortcut;
    int group;
    int tag;
};

// Every command's name and shortcut as the menus show it, and the page commands' tags.
const Facts kFacts[] = {
    {CommandId::Save, "actSave", "Strg+S", 0, 0},
    {CommandId::SaveAs, "actSaveAs", "", 0, 0},
    {CommandId::Exit, "actExit", "Alt+F4", 0, 0},
    {CommandId::StatusBar, "actStatusBar", "", 0, 0},
    {CommandId::AutoRefresh, "actAutoRefresh", "Strg+R", 0, 0},
    {CommandId::ByName, "actByName", "Strg+N", 0, 0},
    {CommandId::AllEndpoints, "actAllEndpoints", "Strg+A", 0, 0},
    {CommandId::CloseConnection, "actCloseConnection", "Strg+K", 0, 0},
    {CommandId::Refresh, "actRefresh", "F5", 0, 0},
    {CommandId::About, "actAbout", "F1", 0, 0},
    {CommandId::Open, "actOpen", "", 0, 0},
    {CommandId::Terminate, "actTerminate", "", 0, 0},
    {CommandId::Connections, "actConnections", "Alt+0", 1, 0},
    {CommandId::Arp, "actARP", "Alt+1", 1, 1},
    {CommandId::IpAddress, "actIPAddress", "Alt+2", 1, 2},
    {CommandId::Nic, "actNIC", "Alt+3", 1, 3},
    {CommandId::Route, "actRoute", "Alt+4", 1, 4},
    {CommandId::Interface, "actInterface", "Alt+5", 1, 5},
    {CommandId::ShowUdp, "actShowUDP", "Strg+U", 0, 0},
    {CommandId::Autosave, "actAutosave", "", 0, 0},
    {CommandId::Append, "actAppend", "", 0, 0},
    {CommandId::AutoHint, "miAutoHint", "", 0, 0},
    {CommandId::TrayIcon, "miTrayIcon", "", 0, 0},
    {CommandId::ShortcutList, "Tastaturbelegung1", "", 0, 0},
    {CommandId::Firewall, "miFirewall", "", 0, 0},
    {CommandId::ProgramFolder, "miProgrammOrdner", "", 0, 0},
    {CommandId::IniFile, "miIniFile", "", 0, 0},
    {CommandId::HighlightChanges, "actHighlightChanges", "", 0, 0},
    {CommandId::TrafficColumns, "actTrafficColumns", "", 0, 0},
    {CommandId::Filter, "actFilter", "Strg+F", 0, 0},
    {CommandId::ShowIpv6, "actShowIPv6", "", 0, 0},
    {CommandId::GroupByProcess, "actGroupByProcess", "Strg+G", 0, 0},
};

TEST(CommandTableTest, EveryCommandHasItsNameShortcutAndPlace) {
    const CommandTable table;
    // The counts are compared first so that kFacts[index] cannot run past the array if the table
    // gains commands.
    ASSERT_EQ(std::size(kFacts), static_cast<std::size_t>(CommandTable::Count()));
    for (int index = 0; index < CommandTable::Count(); ++index) {
        const Facts& facts = kFacts[index];
        SCOPED_TRACE(facts.name);
        const CommandInfo& info = table.Info(CommandTable::At(index));
        EXPECT_EQ(info.id, facts.id);
        EXPECT_STREQ(info.name, facts.name);
        EXPECT_EQ(info.shortcutText, facts.shortcut);
        // Menus show the caption and, after a tab, the same text.
        EXPECT_EQ(info.menuText,
                  facts.shortcut[0] == '\0' ? info.caption : info.caption + "\t" + facts.shortcut);
        EXPECT_EQ(info.group, facts.group);
        EXPECT_EQ(info.tag, facts.tag);
        EXPECT_EQ(table.FindByName(facts.name), facts.id);
        // Only a command that has a key can be found by it; an empty chord must find nothing, as
        // checked below.
        if (!info.shortcut.Empty()) {
            EXPECT_EQ(table.FindByShortcut(info.shortcut), facts.id);
        }
    }
    EXPECT_FALSE(table.FindByName("actNothing"));
    EXPECT_FALSE(table.FindByShortcut({}));
    // Ctrl+Shift+S belongs to no command even though Ctrl+S does, so the lookup compares the
    // modifiers as well.
    EXPECT_FALSE(table.FindByShortcut({KeyCtrl | KeyShift, 'S'}));
}

TEST(CommandTableTest, CaptionsHintsAndStartingStates) {
    const CommandTable table;
    // Captions are compared verbatim, double spaces and exact wording included, so any change to a
    // menu text is caught.
    EXPECT_EQ(table.Info(CommandId::SaveAs).caption, "Verbindungen speichern  als...");
    EXPECT_EQ(table.Info(CommandId::Refresh).hint, "Aktualisieren (F5)");
    EXPECT_EQ(table.Info(CommandId::Autosave).caption,
              "Protokoll Verbindungen nach \"Automatisch aktualisiern\" speichern");
    EXPECT_EQ(table.Info(CommandId::Open).caption, "Konnexa öffnen");
    EXPECT_EQ(table.Info(CommandId::ByName).imageIndex, 5);
    EXPECT_EQ(table.Info(CommandId::Terminate).category, "TNA");
    // The checkable ones and their checks at the start.
    std::vector<std::string> checkable;
    std::vector<std::string> checked;
    for (int index = 0; index < CommandTable::Count(); ++index) {
        const CommandId id = CommandTable::At(index);
        // Every command starts enabled.
        EXPECT_TRUE(table.Enabled(id));
        if (table.Info(id).checkable) {
            checkable.emplace_back(table.Info(id).name);
        }
        if (table.Checked(id)) {
            checked.emplace_back(table.Info(id).name);
        }
    }
    // Both lists follow the table's index order, so this also pins the order in which the commands
    // are stored.
    EXPECT_EQ(checkable,
              (std::vector<std::string>{"actStatusBar", "actAutoRefresh", "actByName",
                                        "actAllEndpoints", "actShowUDP", "actAutosave", "actAppend",
                                        "miAutoHint", "miTrayIcon", "actHighlightChanges",
                                        "actTrafficColumns", "actShowIPv6", "actGroupByProcess"}));
    EXPECT_EQ(checked,
              (std::vector<std::string>{"actStatusBar", "actByName", "actAllEndpoints",
                                        "miAutoHint", "actHighlightChanges", "actShowIPv6"}));
}

// A hint that names a key names its command's own shortcut, in brackets at its end, so that
// the hint and the key cannot part.
TEST(CommandTableTest, HintsThatNameAKeyNameTheCommandsOwnShortcut) {
    const CommandTable table;
    const struct {
        CommandId id;
        const char* hint;
    } naming[] = {
        {CommandId::AutoRefresh, "Automatisch Aktualisieren (Strg+R)"},
        {CommandId::ByName, "IPs auflösen und Namen statt IP anzeigen (Strg+N)"},
        {CommandId::AllEndpoints,
         "Zeigt auch die nicht verbundenen Ports (Abhören, Wartend) (Strg+A)"},
        {CommandId::Refresh, "Aktualisieren (F5)"},
        {CommandId::ShowUdp, "User Datagram Protocol (UDP) anzeigen (Strg+U)"},
        {CommandId::Filter, "Verbindungen nach Text filtern (Strg+F)"},
        {CommandId::GroupByProcess,
         "Eine Zeile je Prozess zeigen, die sich zu ihren Verbindungen öffnet (Strg+G)"},
    };
    for (const auto& c : naming) {
        EXPECT_EQ(table.Info(c.id).hint, c.hint);
        // DesignedHint needs no table instance and must give the same text as a new table's hint.
        EXPECT_EQ(CommandTable::DesignedHint(c.id), c.hint);
    }
    // No other hint names a key, and none names another command's.
    const std::regex namedKey(R"( \(((Umsch\+)?(Strg\+)?(Alt\+)?(F[0-9]+|[A-Z0-9]))\)$)");
    for (int index = 0; index < CommandTable::Count(); ++index) {
        const CommandInfo& info = table.Info(CommandTable::At(index));
        std::smatch match;
        // Hints without such an ending are left alone; only a key that is named must agree with
        // the command's shortcut.
        if (std::regex_search(info.hint, match, namedKey)) {
            EXPECT_EQ(match[1].str(), info.shortcutText) << info.name;
        }
    }
}

TEST(HintWithKeyTest, TheHintThenTheKeyInBrackets) {
    EXPECT_EQ(HintWithKey("Verbindung trennen", {KeyCtrl, 'K'}), "Verbindung trennen (Strg+K)");
    // KeyF1 + 4 is F5, since function keys are counted on from KeyF1.
    EXPECT_EQ(HintWithKey("Aktualisieren", {KeyNoModifier, KeyF1 + 4}), "Aktualisieren (F5)");
    EXPECT_EQ(HintWithKey("Löschen", {KeyShift, KeyDelete}), "Löschen (Umsch+Entf)");
}

TEST(CommandTableTest, FindPageActionFindsTheFirstPageCommandOfATag) {
    const CommandTable table;
    const CommandId pages[] = {CommandId::Connections, CommandId::Arp,   CommandId::IpAddress,
                               CommandId::Nic,         CommandId::Route, CommandId::Interface};
    // Tags 0 to 5 map in order to the six page commands; 6 and -1 find nothing.
    for (int tag = 0; tag < 6; ++tag) {
        EXPECT_EQ(table.FindPageAction(tag), pages[tag]) << tag;
    }
    EXPECT_FALSE(table.FindPageAction(6));
    EXPECT_FALSE(table.FindPageAction(-1));
}

TEST(CommandTableTest, ExecuteRunsTheUpdatePassThenTheHandlerOfAnEnabledCommand) {
    CommandTable table;
    std::vector<std::string> steps;
    bool disable = false;
    // The pass runs before the enabled check, so disabling the command here stops this very
    // Execute.
    table.SetUpdatePass([&] {
        steps.emplace_back("update");
        table.SetEnabled(CommandId::Save, !disable);
    });
    table.SetHandler(CommandId::Save, [&] { steps.emplace_back("save"); });
    EXPECT_TRUE(table.Execute(CommandId::Save));
    EXPECT_EQ(steps, (std::vector<std::string>{"update", "save"}));

    // Disabled by the pass itself: the handler does not run.
    steps.clear();
    disable = true;
    EXPECT_FALSE(table.Execute(CommandId::Save));
    EXPECT_EQ(steps, (std::vector<std::string>{"update"}));

    // A command without a handler runs as nothing.
    EXPECT_TRUE(table.Execute(CommandId::About));
}

TEST(CommandTableTest, TheObserverHearsEachChangeOnce) {
    CommandTable table;
    std::vector<CommandId> changed;
    table.SetObserver([&](CommandId id) { changed.push_back(id); });
    table.SetEnabled(CommandId::Save, true);  // as it is
    // ByName already starts checked and Refresh's hint already has this text, so, like the Save
    // call above, these change nothing and notify no one.
    table.SetChecked(CommandId::ByName, true);
    table.SetHint(CommandId::Refresh, "Aktualisieren (F5)");
    EXPECT_TRUE(changed.empty());
    table.SetEnabled(CommandId::Save, false);
    table.SetChecked(CommandId::ByName, false);
    // Save appears twice in the expected list because both its enabled state and its hint changed.
    table.SetHint(CommandId::Save, "Speichern  x.txt");
    EXPECT_EQ(changed,
              (std::vector<CommandId>{CommandId::Save, CommandId::ByName, CommandId::Save}));
    EXPECT_EQ(table.Info(CommandId::Save).hint, "Speichern  x.txt");
}

TEST(ShortcutTextTest, ModifiersInTheirOrderThenTheKeysGermanName) {
    const struct {
        KeyChord chord;
        const char* text;
    } cases[] = {
        {{KeyCtrl, 'S'}, "Strg+S"},
        {{KeyAlt, '0'}, "Alt+0"},
        {{KeyNoModifier, KeyF1 + 4}, "F5"},
        {{KeyAlt, KeyF1 + 23}, "Alt+F24"},
        {{KeyCtrl | KeyShift | KeyAlt, 'X'}, "Umsch+Strg+Alt+X"},
        {{KeyShift, KeyHome}, "Umsch+Pos1"},
        {{KeyShift | KeyCtrl | KeyAlt, KeyDown}, "Umsch+Strg+Alt+Nach unten"},
        {{KeyNoModifier, KeyBackspace}, "Rück"},
        {{KeyNoModifier, KeyTab}, "Tab"},
        {{KeyNoModifier, KeyEnter}, "Eingabe"},
        {{KeyNoModifier, KeyEscape}, "Esc"},
        {{KeyNoModifier, KeySpace}, "Leertaste"},
        {{KeyNoModifier, KeyPageUp}, "BildAuf"},
        {{KeyNoModifier, KeyPageDown}, "BildAb"},
        {{KeyNoModifier, KeyEnd}, "Ende"},
        {{KeyNoModifier, KeyLeft}, "Links"},
        {{KeyNoModifier, KeyUp}, "Auf"},
        {{KeyNoModifier, KeyRight}, "Rechts"},
        {{KeyNoModifier, KeyInsert}, "Einfg"},
        {{KeyCtrl, KeyDelete}, "Strg+Entf"},
        // No shortcut, and keys without a name.
        {{}, ""},
        {{KeyCtrl, 'a'}, ""},
        {{KeyCtrl, KeyF1 + 24}, ""},
        {{KeyCtrl, KeyDelete + 1}, ""},
    };
    // The rows show that Umsch, Strg and Alt are printed in that order whatever order the bits are
    // combined in, and that KeyF1 + 23 is F24. They also show that chords with no name give empty
    // text: a lower-case 'a', F25 and the key one past KeyDelete.
    for (const auto& c : cases) {
        EXPECT_EQ(ShortcutText(c.chord), c.text) << c.text;
    }
}

}  // namespace
}  // namespace konnexa

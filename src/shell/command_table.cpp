/*
 * Builds the window's command table from one fixed table of definitions, in CommandId order. The
 * constructor derives each entry's hint, shortcut text and menu text once, while enabled and
 * checked states, hints and handlers change at run time. The setters tell the observer only of a
 * real change. Execute runs the update pass before it looks at the enabled state. The lookups scan
 * the entries in table order, and shortcut texts come from KeyName, which names only letters,
 * digits, function keys and the named keys.
 */
#include "shell/command_table.h"

#include <string>
#include <utility>

#include "texts/commands.h"

namespace konnexa {

namespace {

// One command's entry: its fixed facts and the state it starts with.
struct Definition {
    CommandId id;
    const char* name;
    std::string_view category;
    std::string_view caption;
    std::string_view hint;  // before its key where hintNamesKey
    // The chord the command answers to; a default chord (key 0) means none, as for SaveAs.
    KeyChord shortcut;
    int imageIndex = -1;
    bool checkable = false;
    // Only the starting check: the constructor copies it into the command's state, not into its
    // info.
    bool checked = false;
    // Group 1 marks the page commands, which FindPageAction finds by tag; their tags run 0 to 5,
    // as their Alt digits do.
    int group = 0;
    int tag = 0;
    bool hintNamesKey = false;
};

// Ctrl('S') is the chord {KeyCtrl, 'S'}; letters must be upper case, since KeyName gives no name
// for a lower-case letter.
constexpr KeyChord Ctrl(char key) {
    return {KeyCtrl, key};
}
constexpr KeyChord Alt(int key) {
    return {KeyAlt, key};
}
// F(5) is KeyF1 + 4, which KeyName turns back into "F5".
constexpr KeyChord F(int number) {
    return {KeyNoModifier, KeyF1 + number - 1};
}

constexpr std::string_view kFile = texts::kFileCategory;
constexpr std::string_view kView = texts::kViewCategory;
constexpr std::string_view kHelp = texts::kHelpCategory;
constexpr std::string_view kTray = texts::kTrayCategory;
constexpr std::string_view kPages = texts::kPagesCategory;

// In the order of CommandId. A hint that names the command's key gets it from the shortcut.
constexpr bool kNamesKey = true;
// Entries are positional: entry n must be the command whose CommandId value is n, because the
// constructor and DesignedShortcut index the table by that value. Fields left out take
// Definition's defaults, so the SaveAs entry has no shortcut and no image and is not checkable.
const Definition kDefinitions[kCommandCount] = {
    {CommandId::Save, "actSave", kFile, texts::kSaveCaption, texts::kSaveHint, Ctrl('S'), 0},
    {CommandId::SaveAs, "actSaveAs", kFile, texts::kSaveAsCaption, texts::kSaveAsHint, {}},
    {CommandId::Exit, "actExit", kFile, texts::kExitCaption, texts::kExitHint, Alt(KeyF1 + 3)},
    {CommandId::StatusBar,
     "actStatusBar",
     kView,
     texts::kStatusBarCaption,
     texts::kStatusBarHint,
     {},
     -1,
     true,
     true},
    {CommandId::AutoRefresh, "actAutoRefresh", kView, texts::kAutoRefreshCaption,
     texts::kAutoRefreshHint, Ctrl('R'), -1, true, false, 0, 0, kNamesKey},
    {CommandId::ByName, "actByName", kView, texts::kByNameCaption, texts::kByNameHint, Ctrl('N'), 5,
     true, true, 0, 0, kNamesKey},
    {CommandId::AllEndpoints, "actAllEndpoints", kView, texts::kAllEndpointsCaption,
     texts::kAllEndpointsHint, Ctrl('A'), 3, true, true, 0, 0, kNamesKey},
    {CommandId::CloseConnection, "actCloseConnection", kView, texts::kCloseConnectionCaption, "",
     Ctrl('K'), 4},
    {CommandId::Refresh, "actRefresh", kView, texts::kRefreshCaption, texts::kRefreshHint, F(5), 1,
     false, false, 0, 0, kNamesKey},
    {CommandId::About, "actAbout", kHelp, texts::kAboutCaption, texts::kAboutHint, F(1)},
    {CommandId::Open, "actOpen", kTray, texts::kOpenCaption, "", {}, 7},
    {CommandId::Terminate, "actTerminate", kTray, texts::kTerminateCaption, "", {}, 8},
    {CommandId::Connections, "actConnections", kPages, texts::kConnectionsCaption,
     texts::kConnectionsCaption, Alt('0'), -1, false, false, 1, 0},
    {CommandId::Arp, "actARP", kPages, texts::kArpCaption, texts::kArpCaption, Alt('1'), -1, false,
     false, 1, 1},
    {CommandId::IpAddress, "actIPAddress", kPages, texts::kIpAddressCaption,
     texts::kIpAddressCaption, Alt('2'), -1, false, false, 1, 2},
    {CommandId::Nic, "actNIC", kPages, texts::kNicCaption, texts::kNicCaption, Alt('3'), -1, false,
     false, 1, 3},
    {CommandId::Route, "actRoute", kPages, texts::kRouteCaption, texts::kRouteCaption, Alt('4'), -1,
     false, false, 1, 4},
    {CommandId::Interface, "actInterface", kPages, texts::kInterfaceCaption,
     texts::kInterfaceCaption, Alt('5'), -1, false, false, 1, 5},
    {CommandId::ShowUdp, "actShowUDP", kView, texts::kShowUdpCaption, texts::kShowUdpHint,
     Ctrl('U'), 6, true, false, 0, 0, kNamesKey},
    {CommandId::Autosave, "actAutosave", kFile, texts::kAutosaveCaption, "", {}, -1, true},
    {CommandId::Append, "actAppend", kFile, texts::kAppendCaption, "", {}, -1, true},
    // The view menu's two switches check themselves when chosen.
    {CommandId::AutoHint,
     "miAutoHint",
     kView,
     texts::kAutoHintCaption,
     texts::kAutoHintHint,
     {},
     -1,
     true,
     true},
    {CommandId::TrayIcon,
     "miTrayIcon",
     kView,
     texts::kTrayIconCaption,
     texts::kTrayIconHint,
     {},
     -1,
     true},
    {CommandId::ShortcutList, "Tastaturbelegung1", kHelp, texts::kShortcutListCaption, "", {}},
    {CommandId::Firewall, "miFirewall", kHelp, texts::kFirewallCaption, "", {}},
    {CommandId::ProgramFolder, "miProgrammOrdner", kHelp, texts::kProgramFolderCaption, "", {}},
    {CommandId::IniFile, "miIniFile", kHelp, texts::kIniFileCaption, "", {}},
    {CommandId::HighlightChanges,
     "actHighlightChanges",
     kView,
     texts::kHighlightChangesCaption,
     texts::kHighlightChangesHint,
     {},
     -1,
     true,
     true},
    {CommandId::TrafficColumns,
     "actTrafficColumns",
     kView,
     texts::kTrafficColumnsCaption,
     texts::kTrafficColumnsHint,
     {},
     -1,
     true},
    {CommandId::Filter, "actFilter", kView, texts::kFilterCaption, texts::kFilterHint, Ctrl('F'),
     -1, false, false, 0, 0, kNamesKey},
    {CommandId::ShowIpv6,
     "actShowIPv6",
     kView,
     texts::kShowIpv6Caption,
     texts::kShowIpv6Hint,
     {},
     -1,
     true,
     true},
    {CommandId::GroupByProcess, "actGroupByProcess", kView, texts::kGroupByProcessCaption,
     texts::kGroupByProcessHint, Ctrl('G'), -1, true, false, 0, 0, kNamesKey},
};

// The hints as the commands start with them, their keys named where they name one.
const std::array<std::string, kCommandCount>& DesignedHints() {
    // Built once, on the first call, and shared by the constructor and DesignedHint, so the
    // designed hint can still be read after SetHint has replaced the current one.
    static const std::array<std::string, kCommandCount> hints = [] {
        std::array<std::string, kCommandCount> made;
        for (std::size_t index = 0; index < made.size(); ++index) {
            const Definition& definition = kDefinitions[index];
            // For Refresh this is its hint followed by the F5 text in HintWithKey's brackets; a
            // hint without hintNamesKey is copied as it stands.
            made[index] = definition.hintNamesKey
                              ? HintWithKey(definition.hint, definition.shortcut)
                              : std::string(definition.hint);
        }
        return made;
    }();
    return hints;
}

std::string KeyName(int key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        return std::string(1, static_cast<char>(key));
    }
    // Function keys F1 to F24: key KeyF1 + 4 gives "F5".
    if (key >= KeyF1 && key < KeyF1 + 24) {
        return "F" + std::to_string(key - KeyF1 + 1);
    }
    // Named keys index texts::kKeyNames by their distance from KeyBackspace: KeyEnter, two after
    // it, reads entry 2.
    if (key >= KeyBackspace && key <= KeyDelete) {
        return std::string(texts::kKeyNames[static_cast<std::size_t>(key - KeyBackspace)]);
    }
    // Any other key, a lower-case letter included, has no name, which makes its whole shortcut
    // text empty.
    return {};
}

}  // namespace

std::string ShortcutText(const KeyChord& chord) {
    // A key without a name gives no text at all, even with modifiers set, so its menu entry gets
    // no tab.
    const std::string name = KeyName(chord.key);
    if (name.empty()) {
        return {};
    }
    std::string text;
    // The modifiers always come in the order Shift, Ctrl, Alt, whichever of their bits are set.
    if (chord.modifiers & KeyShift) {
        text += texts::kShiftModifier;
    }
    if (chord.modifiers & KeyCtrl) {
        text += texts::kCtrlModifier;
    }
    if (chord.modifiers & KeyAlt) {
        text += texts::kAltModifier;
    }
    return text + name;
}

std::string HintWithKey(std::string_view hint, const KeyChord& chord) {
    return std::string(hint) + std::string(texts::kKeyOpen) + ShortcutText(chord) +
           std::string(texts::kKeyClose);
}

// Copies each definition into the entry at the same index. Enabled stays at CommandState's default
// of true for every command; only the check comes from the definition.
CommandTable::CommandTable() {
    for (std::size_t index = 0; index < infos_.size(); ++index) {
        const Definition& definition = kDefinitions[index];
        CommandInfo& info = infos_[index];
        info.id = definition.id;
        info.name = definition.name;
        info.category = definition.category;
        info.caption = definition.caption;
        info.hint = DesignedHints()[index];
        info.shortcut = definition.shortcut;
        info.shortcutText = ShortcutText(definition.shortcut);
        // For Refresh this is its caption, a tab, then the F5 text; it is just the caption where
        // the shortcut has no text.
        info.menuText =
            info.shortcutText.empty() ? info.caption : info.caption + '\t' + info.shortcutText;
        info.imageIndex = definition.imageIndex;
        info.checkable = definition.checkable;
        info.group = definition.group;
        info.tag = definition.tag;
        states_[index].checked = definition.checked;
    }
}

std::string_view CommandTable::DesignedHint(CommandId id) {
    return DesignedHints()[Index(id)];
}

KeyChord CommandTable::DesignedShortcut(CommandId id) {
    return kDefinitions[Index(id)].shortcut;
}

// The observer is optional; without one, changes are kept without telling anyone.
void CommandTable::Changed(CommandId id) const {
    if (observer_) {
        observer_(id);
    }
}

void CommandTable::SetEnabled(CommandId id, bool enabled) {
    // Tells the observer only when the value differs, so update passes that set the same state
    // again raise no notification.
    if (states_[Index(id)].enabled != enabled) {
        states_[Index(id)].enabled = enabled;
        Changed(id);
    }
}

void CommandTable::SetChecked(CommandId id, bool checked) {
    if (states_[Index(id)].checked != checked) {
        states_[Index(id)].checked = checked;
        Changed(id);
    }
}

void CommandTable::SetHint(CommandId id, std::string hint) {
    if (infos_[Index(id)].hint != hint) {
        infos_[Index(id)].hint = std::move(hint);
        Changed(id);
    }
}

void CommandTable::SetHandler(CommandId id, std::function<void()> handler) {
    handlers_[Index(id)] = std::move(handler);
}

void CommandTable::RunUpdatePass() const {
    if (update_) {
        update_();
    }
}

bool CommandTable::Execute(CommandId id) const {
    // The update pass comes first, so the enabled test sees the state as it is now and not as the
    // last pass left it.
    RunUpdatePass();
    if (!Enabled(id)) {
        return false;
    }
    // A copy: the handler may replace itself.
    if (const std::function<void()> handler = handlers_[Index(id)]) {
        handler();
    }
    // True also for an enabled command that has no handler.
    return true;
}

std::optional<CommandId> CommandTable::FindPageAction(int tag) const {
    for (const CommandInfo& info : infos_) {
        // The first match in table order wins; the page commands have tags 0 to 5, one each.
        if (info.group == 1 && info.tag == tag) {
            return info.id;
        }
    }
    return std::nullopt;
}

std::optional<CommandId> CommandTable::FindByName(std::string_view name) const {
    for (const CommandInfo& info : infos_) {
        // Compares the contents with the C string, so a name such as "actARP" must match exactly,
        // case included.
        if (name == info.name) {
            return info.id;
        }
    }
    return std::nullopt;
}

std::optional<CommandId> CommandTable::FindByShortcut(const KeyChord& chord) const {
    // Without this test, an empty chord would match the first command without a shortcut, SaveAs.
    if (chord.Empty()) {
        return std::nullopt;
    }
    for (const CommandInfo& info : infos_) {
        if (info.shortcut == chord) {
            return info.id;
        }
    }
    return std::nullopt;
}

}  // namespace konnexa

#include "shell/command_table.h"

#include <utility>

namespace konnexa {

namespace {

// One command's entry: its fixed facts and the state it starts with.
struct Definition {
    CommandId id;
    const char* name;
    const char* category;
    const char* caption;
    const char* hint;
    KeyChord shortcut;
    int imageIndex = -1;
    bool checkable = false;
    bool checked = false;
    int group = 0;
    int tag = 0;
};

constexpr KeyChord Ctrl(char key) {
    return {KeyCtrl, key};
}
constexpr KeyChord Alt(int key) {
    return {KeyAlt, key};
}
constexpr KeyChord F(int number) {
    return {KeyNoModifier, KeyF1 + number - 1};
}

constexpr const char* kFile = "Datei";
constexpr const char* kView = "Ansicht";
constexpr const char* kHelp = "Hilfe";
constexpr const char* kTray = "TNA";
constexpr const char* kPages = "Statistik";

// In the order of CommandId.
const Definition kDefinitions[kCommandCount] = {
    {CommandId::Save, "actSave", kFile, "Verbindungen speichern", "Speichern", Ctrl('S'), 0},
    {CommandId::SaveAs, "actSaveAs", kFile, "Verbindungen speichern  als...", "Speichern als", {}},
    {CommandId::Exit, "actExit", kFile, "Beenden", "Programm beenden", Alt(KeyF1 + 3)},
    {CommandId::StatusBar,
     "actStatusBar",
     kView,
     "Statusbar anzeigen",
     "Statusbar anzeigen",
     {},
     -1,
     true,
     true},
    {CommandId::AutoRefresh, "actAutoRefresh", kView, "Automatisch aktualisieren",
     "Automatisch Aktualisieren (Strg+R)", Ctrl('R'), -1, true},
    {CommandId::ByName, "actByName", kView, "Namen auflösen",
     "IPs auflösen und Namen statt IP anzeigen (Strg+N)", Ctrl('N'), 5, true, true},
    {CommandId::AllEndpoints, "actAllEndpoints", kView, "Alle Endpunkte",
     "Zeigt auch die nicht verbundenen Ports (Abhören, Wartend) (Strg+A)", Ctrl('A'), 3, true,
     true},
    {CommandId::CloseConnection, "actCloseConnection", kView, "Verbindung trennen", "", Ctrl('K'),
     4},
    {CommandId::Refresh, "actRefresh", kView, "Aktualisieren", "Aktualisieren (F5)", F(5), 1},
    {CommandId::About, "actAbout", kHelp, "Info vom Autor", "Hilfe", F(1)},
    {CommandId::Open, "actOpen", kTray, "Konnexa öffnen", "", {}, 7},
    {CommandId::Terminate, "actTerminate", kTray, "Konnexa beenden", "", {}, 8},
    {CommandId::Connections, "actConnections", kPages, "Verbindungs Tabelle", "Verbindungs Tabelle",
     Alt('0'), -1, false, false, 1, 0},
    {CommandId::Arp, "actARP", kPages, "ARP Tabelle", "ARP Tabelle", Alt('1'), -1, false, false, 1,
     1},
    {CommandId::IpAddress, "actIPAddress", kPages, "IP Address Tabelle", "IP Address Tabelle",
     Alt('2'), -1, false, false, 1, 2},
    {CommandId::Nic, "actNIC", kPages, "NIC Tabelle", "NIC Tabelle", Alt('3'), -1, false, false, 1,
     3},
    {CommandId::Route, "actRoute", kPages, "Routing Tabelle", "Routing Tabelle", Alt('4'), -1,
     false, false, 1, 4},
    {CommandId::Interface, "actInterface", kPages, "Interface Statistik", "Interface Statistik",
     Alt('5'), -1, false, false, 1, 5},
    {CommandId::ShowUdp, "actShowUDP", kView, "UDP anzeigen",
     "User Datagram Protocol (UDP) anzeigen (Strg+U)", Ctrl('U'), 6, true, false},
    {CommandId::Autosave,
     "actAutosave",
     kFile,
     "Protokoll Verbindungen nach \"Automatisch aktualisiern\" speichern",
     "",
     {},
     -1,
     true},
    {CommandId::Append,
     "actAppend",
     kFile,
     "Datei immer neu erstellen und nicht ergänzen",
     "",
     {},
     -1,
     true},
    // The view menu's two switches check themselves when chosen.
    {CommandId::AutoHint,
     "miAutoHint",
     kView,
     "Hinweise in der Statusbar",
     "Hinweise in der Statusbar anzeigen",
     {},
     -1,
     true,
     true},
    {CommandId::TrayIcon,
     "miTrayIcon",
     kView,
     "In Infobereich minimieren",
     "In den Infobereich (TNA) minimieren statt das Programm zu beenden. Ende über Menü im "
     "Infobereich!",
     {},
     -1,
     true},
    {CommandId::ShortcutList, "Tastaturbelegung1", kHelp, "Tastaturbelegung", "", {}},
    {CommandId::Firewall, "miFirewall", kHelp, "Windows FireWall Einstellungen", "", {}},
    {CommandId::ProgramFolder, "miProgrammOrdner", kHelp, "Programm Ordner", "", {}},
    {CommandId::IniFile, "miIniFile", kHelp, "Programm IniFile", "", {}},
    {CommandId::HighlightChanges,
     "actHighlightChanges",
     kView,
     "Änderungen hervorheben",
     "Neue Verbindungen grün und geänderte gelb hervorheben",
     {},
     -1,
     true,
     true},
    {CommandId::TrafficColumns,
     "actTrafficColumns",
     kView,
     "Datenverkehr anzeigen",
     "Gesendete und empfangene Bytes jeder TCP-Verbindung anzeigen",
     {},
     -1,
     true},
    {CommandId::Filter, "actFilter", kView, "Verbindungen filtern",
     "Verbindungen nach Text filtern (Strg+F)", Ctrl('F')},
    {CommandId::ShowIpv6,
     "actShowIPv6",
     kView,
     "IPv6 anzeigen",
     "Endpunkte und Verbindungen über IPv6 (TCPv6, UDPv6) anzeigen",
     {},
     -1,
     true,
     true},
    {CommandId::GroupByProcess, "actGroupByProcess", kView, "Nach Prozess gruppieren",
     "Eine Zeile je Prozess zeigen, die sich zu ihren Verbindungen öffnet (Strg+G)", Ctrl('G'), -1,
     true},
};

// The German names of the named keys, in the order of NamedKey.
constexpr const char* kKeyNames[] = {
    "Rück", "Tab",   "Eingabe", "Esc",    "Leertaste",  "BildAuf", "BildAb", "Ende",
    "Pos1", "Links", "Auf",     "Rechts", "Nach unten", "Einfg",   "Entf",
};

std::string KeyName(int key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        return std::string(1, static_cast<char>(key));
    }
    if (key >= KeyF1 && key < KeyF1 + 24) {
        return "F" + std::to_string(key - KeyF1 + 1);
    }
    if (key >= KeyBackspace && key <= KeyDelete) {
        return kKeyNames[key - KeyBackspace];
    }
    return {};
}

}  // namespace

std::string ShortcutText(const KeyChord& chord) {
    const std::string name = KeyName(chord.key);
    if (name.empty()) {
        return {};
    }
    std::string text;
    if (chord.modifiers & KeyShift) {
        text += "Umsch+";
    }
    if (chord.modifiers & KeyCtrl) {
        text += "Strg+";
    }
    if (chord.modifiers & KeyAlt) {
        text += "Alt+";
    }
    return text + name;
}

CommandTable::CommandTable() {
    for (std::size_t index = 0; index < infos_.size(); ++index) {
        const Definition& definition = kDefinitions[index];
        CommandInfo& info = infos_[index];
        info.id = definition.id;
        info.name = definition.name;
        info.category = definition.category;
        info.caption = definition.caption;
        info.hint = definition.hint;
        info.shortcut = definition.shortcut;
        info.shortcutText = ShortcutText(definition.shortcut);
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
    return kDefinitions[Index(id)].hint;
}

void CommandTable::Changed(CommandId id) const {
    if (observer_) {
        observer_(id);
    }
}

void CommandTable::SetEnabled(CommandId id, bool enabled) {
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
    RunUpdatePass();
    if (!Enabled(id)) {
        return false;
    }
    // A copy: the handler may replace itself.
    if (const std::function<void()> handler = handlers_[Index(id)]) {
        handler();
    }
    return true;
}

std::optional<CommandId> CommandTable::FindPageAction(int tag) const {
    for (const CommandInfo& info : infos_) {
        if (info.group == 1 && info.tag == tag) {
            return info.id;
        }
    }
    return std::nullopt;
}

std::optional<CommandId> CommandTable::FindByName(std::string_view name) const {
    for (const CommandInfo& info : infos_) {
        if (name == info.name) {
            return info.id;
        }
    }
    return std::nullopt;
}

std::optional<CommandId> CommandTable::FindByShortcut(const KeyChord& chord) const {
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

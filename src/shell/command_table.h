#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/command_ids.h"

namespace konnexa {

// The modifier keys of a key chord, combined by bits.
enum KeyModifier : unsigned {
    KeyNoModifier = 0,
    KeyShift = 1,
    KeyCtrl = 2,
    KeyAlt = 4,
};

// The function keys' codes in a key chord: KeyF1 + n - 1 is Fn, up to F24.
inline constexpr int KeyF1 = 0x100;

// The keys with a name of their own in a key chord.
enum NamedKey : int {
    KeyBackspace = 0x200,
    KeyTab,
    KeyEnter,
    KeyEscape,
    KeySpace,
    KeyPageUp,
    KeyPageDown,
    KeyEnd,
    KeyHome,
    KeyLeft,
    KeyUp,
    KeyRight,
    KeyDown,
    KeyInsert,
    KeyDelete,
};

// A shortcut without a toolkit: the modifiers and one key, the key being an upper-case letter
// 'A' to 'Z', a digit '0' to '9', a function key (KeyF1 ...) or a named key; key 0 is no
// shortcut.
struct KeyChord {
    unsigned modifiers = KeyNoModifier;
    int key = 0;

    bool Empty() const { return key == 0; }
    bool operator==(const KeyChord&) const = default;
};

// The chord as the menus and the shortcut list show it: the modifiers in the order "Umsch+",
// "Strg+", "Alt+", then the key's German name ("Strg+S", "Alt+F4", "Umsch+Entf"); empty for no
// shortcut or a key without a name.
std::string ShortcutText(const KeyChord& chord);

// A hint that names a key: the hint, then the chord's text in brackets ("Aktualisieren (F5)").
std::string HintWithKey(std::string_view hint, const KeyChord& chord);

// What the command list says of one command; fixed for the program's run except the hint of
// actSave, which names the log file.
struct CommandInfo {
    CommandId id = CommandId::Save;
    const char* name = "";  // "actSave"
    std::string category;
    std::string caption;
    std::string hint;  // shown in the status bar
    KeyChord shortcut;
    std::string shortcutText;  // ShortcutText(shortcut)
    // The entry's text in a menu: the caption, and after a tab the shortcut text if any.
    std::string menuText;
    int imageIndex = -1;
    bool checkable = false;
    int group = 0;
    int tag = 0;
};

// What a command is now.
struct CommandState {
    bool enabled = true;
    bool checked = false;

    bool operator==(const CommandState&) const = default;
};

// The window's commands in their fixed order, with their states. Executing a command first
// runs the update pass and does nothing when the command is disabled afterwards. A command
// never checks itself: its handler or the update pass sets the check.
class CommandTable {
public:
    CommandTable();

    static constexpr int Count() { return kCommandCount; }
    static CommandId At(int index) { return static_cast<CommandId>(index); }

    const CommandInfo& Info(CommandId id) const { return infos_[Index(id)]; }
    // The hint a command starts with, whatever SetHint has made of it since.
    static std::string_view DesignedHint(CommandId id);
    // The shortcut of a command; shortcuts stay as designed.
    static KeyChord DesignedShortcut(CommandId id);
    const CommandState& State(CommandId id) const { return states_[Index(id)]; }
    bool Enabled(CommandId id) const { return State(id).enabled; }
    bool Checked(CommandId id) const { return State(id).checked; }

    // Each change is told to the observer; setting the value a command has tells nothing.
    void SetEnabled(CommandId id, bool enabled);
    void SetChecked(CommandId id, bool checked);
    void SetHint(CommandId id, std::string hint);

    // Told the command whose state or hint has changed.
    void SetObserver(std::function<void(CommandId)> observer) { observer_ = std::move(observer); }
    void SetHandler(CommandId id, std::function<void()> handler);
    void SetUpdatePass(std::function<void()> update) { update_ = std::move(update); }
    void RunUpdatePass() const;

    // Runs the update pass, then the command's handler when the command is enabled. False when
    // the command is disabled.
    bool Execute(CommandId id) const;

    // The first command of group 1 with this tag; nothing when there is none.
    std::optional<CommandId> FindPageAction(int tag) const;
    // The command of this name ("actSave"); nothing when there is none.
    std::optional<CommandId> FindByName(std::string_view name) const;
    // The command this chord is the shortcut of; nothing for none.
    std::optional<CommandId> FindByShortcut(const KeyChord& chord) const;

private:
    static std::size_t Index(CommandId id) { return static_cast<std::size_t>(id); }
    void Changed(CommandId id) const;

    std::array<CommandInfo, kCommandCount> infos_;
    std::array<CommandState, kCommandCount> states_;
    std::array<std::function<void()>, kCommandCount> handlers_;
    std::function<void(CommandId)> observer_;
    std::function<void()> update_;
};

}  // namespace konnexa

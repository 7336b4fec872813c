#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/collator.h"

namespace konnexa {

// What a component of the main window is to the shortcut list.
enum class ShortcutOwnerKind {
    Command,            // a command of the command table: always counts
    MenuItem,           // a menu item bound to no command: counts
    MenuItemOfCommand,  // a menu item that shows a command: the command counts instead
    Other,              // anything else: never counts
};

// One component of the main window, with its shortcut already as text ("Strg+S"; empty for
// none), its caption and its hint.
struct ShortcutComponent {
    ShortcutOwnerKind kind = ShortcutOwnerKind::Other;
    std::string keys;
    std::string caption;
    std::string hint;
};

// One row of the list: the keys, the function (the caption) and the long hint.
struct ShortcutRow {
    std::string keys;
    std::string function;
    std::string longHint;
};

// The part of a hint after its first "|", or the whole hint when it holds none.
std::string LongHint(std::string_view hint);

// The shortcut text of modifiers and a key name: "Umsch+", "Strg+" and "Alt+" in this order,
// then the key; empty when the key has no name.
std::string ShortcutText(bool shift, bool ctrl, bool alt, std::string_view keyName);

// The rows of the counting components that have a shortcut, sorted by their keys with the
// collator; components with the same keys give a row each, in their order.
std::vector<ShortcutRow> ShortcutRows(std::span<const ShortcutComponent> components,
                                      const Collator& collator);

}  // namespace konnexa

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/collator.h"

namespace konnexa {

class CommandTable;

// One row of the shortcut list: the keys, the function (the caption) and the long hint.
struct ShortcutRow {
    std::string keys;
    std::string function;
    std::string longHint;
};

// The part of a hint after its first "|", or the whole hint when it holds none.
std::string LongHint(std::string_view hint);

// The rows of the shortcut list: every command of the table that has a shortcut, sorted by the
// shortcut's text with the collator. Every menu entry of the window is a command, so the table
// alone makes the list; commands with the same keys give a row each, in the table's order.
std::vector<ShortcutRow> ShortcutRows(const CommandTable& commands, const Collator& collator);

}  // namespace konnexa

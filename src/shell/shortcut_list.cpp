/*
 * Builds the shortcut list's rows from the command table. Each command with a shortcut text gives
 * a row of its keys, its caption and the long part of its hint. The rows are sorted by keys with
 * the collator.
 */
#include "shell/shortcut_list.h"

#include <algorithm>

#include "shell/command_table.h"

namespace konnexa {

std::string LongHint(std::string_view hint) {
    const auto bar = hint.find('|');
    return std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
}

std::vector<ShortcutRow> ShortcutRows(const CommandTable& commands, const Collator& collator) {
    std::vector<ShortcutRow> rows;
    for (int index = 0; index < CommandTable::Count(); ++index) {
        const CommandInfo& info = commands.Info(CommandTable::At(index));
        if (!info.shortcutText.empty()) {
            rows.push_back({info.shortcutText, info.caption, LongHint(info.hint)});
        }
    }
    // A stable sort keeps commands with equal keys in the table's order.
    std::stable_sort(rows.begin(), rows.end(), [&collator](const auto& a, const auto& b) {
        return collator.Compare(a.keys, b.keys) < 0;
    });
    return rows;
}

}  // namespace konnexa

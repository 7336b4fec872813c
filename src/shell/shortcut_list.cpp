#include "shell/shortcut_list.h"

#include <algorithm>

namespace konnexa {

std::string LongHint(std::string_view hint) {
    const auto bar = hint.find('|');
    return std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
}

std::string ShortcutText(bool shift, bool ctrl, bool alt, std::string_view keyName) {
    if (keyName.empty()) {
        return {};
    }
    std::string text;
    if (shift) {
        text += "Umsch+";
    }
    if (ctrl) {
        text += "Strg+";
    }
    if (alt) {
        text += "Alt+";
    }
    return text.append(keyName);
}

std::vector<ShortcutRow> ShortcutRows(std::span<const ShortcutComponent> components,
                                      const Collator& collator) {
    std::vector<ShortcutRow> rows;
    for (const ShortcutComponent& component : components) {
        const bool counts = component.kind == ShortcutOwnerKind::Command ||
                            component.kind == ShortcutOwnerKind::MenuItem;
        if (counts && !component.keys.empty()) {
            rows.push_back({component.keys, component.caption, LongHint(component.hint)});
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [&collator](const auto& a, const auto& b) {
        return collator.Compare(a.keys, b.keys) < 0;
    });
    return rows;
}

}  // namespace konnexa

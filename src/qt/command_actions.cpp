/*
 * Binds the shell's command table to QActions and converts key chords to and from Qt key
 * sequences. Add makes one action per command, stores it at the command's index in actions_ and
 * calls Mirror to copy the command's texts and state into it; the shell calls Mirror again
 * whenever a command changes, and Find maps a triggered action back to its command. Both
 * conversions share kNamedKeys, which maps the chord's named keys, counted from KeyBackspace, to
 * Qt's keys by position.
 */
#include "qt/command_actions.h"

#include <QAction>
#include <QIcon>

#include <iterator>

#include "qt/texts.h"

namespace konnexa {

namespace {

// The named keys of a key chord and Qt's keys, in the order of NamedKey.
constexpr Qt::Key kNamedKeys[] = {
    Qt::Key_Backspace, Qt::Key_Tab,      Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space,
    Qt::Key_PageUp,    Qt::Key_PageDown, Qt::Key_End,    Qt::Key_Home,   Qt::Key_Left,
    Qt::Key_Up,        Qt::Key_Right,    Qt::Key_Down,   Qt::Key_Insert, Qt::Key_Delete,
};

}  // namespace

QKeySequence KeySequenceOf(const KeyChord& chord) {
    // An empty chord gives an empty sequence, so the action gets no shortcut.
    if (chord.Empty()) {
        return {};
    }
    Qt::KeyboardModifiers modifiers;
    if (chord.modifiers & KeyCtrl) {
        modifiers |= Qt::ControlModifier;
    }
    if (chord.modifiers & KeyShift) {
        modifiers |= Qt::ShiftModifier;
    }
    if (chord.modifiers & KeyAlt) {
        modifiers |= Qt::AltModifier;
    }
    // Letters and digits have their character's code in both; function keys count on from F1.
    int key = chord.key;
    // For example KeyBackspace + 3 becomes kNamedKeys[3], Qt::Key_Escape, and KeyF1 + 4 becomes
    // Qt::Key_F5; any other key passes through unchanged.
    if (chord.key >= KeyBackspace && chord.key <= KeyDelete) {
        key = kNamedKeys[chord.key - KeyBackspace];
    } else if (chord.key >= KeyF1) {
        key = Qt::Key_F1 + (chord.key - KeyF1);
    }
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

KeyChord KeyChordOf(int key, Qt::KeyboardModifiers modifiers) {
    KeyChord chord;
    if (modifiers.testFlag(Qt::ControlModifier)) {
        chord.modifiers |= KeyCtrl;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        chord.modifiers |= KeyShift;
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
        chord.modifiers |= KeyAlt;
    }
    // Qt's codes for A to Z and 0 to 9 are the characters' own codes, which the chord uses too.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        chord.key = key;
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // Qt::Key_F1 to Qt::Key_F24 count on from KeyF1, the reverse of KeySequenceOf.
        chord.key = KeyF1 + (key - Qt::Key_F1);
    } else if (key == Qt::Key_Enter) {
        // The keypad's Enter is its own key in the chord, apart from Return.
        chord.key = KeyEnter;
    } else {
        // A key found nowhere in the table leaves chord.key at its default.
        for (int named = 0; named < static_cast<int>(std::size(kNamedKeys)); ++named) {
            if (kNamedKeys[named] == key) {
                chord.key = KeyBackspace + named;
            }
        }
    }
    return chord;
}

QAction* CommandActions::Add(QObject* owner, const CommandTable& table, CommandId id,
                             const QList<QIcon>& images) {
    const CommandInfo& info = table.Info(id);
    auto* action = new QAction(owner);
    action->setObjectName(QString::fromLatin1(info.name));
    action->setShortcut(KeySequenceOf(info.shortcut));
    action->setCheckable(info.checkable);
    // A negative index, or one past the end of images, leaves the action without an icon.
    if (info.imageIndex >= 0 && info.imageIndex < images.size()) {
        action->setIcon(images[info.imageIndex]);
    }
    // The vector grows so that the id indexes it; skipped ids leave slots with a null action, for
    // which Action returns nullptr.
    if (actions_.size() <= static_cast<std::size_t>(id)) {
        actions_.resize(static_cast<std::size_t>(id) + 1);
    }
    // Adding an id that is already there replaces the stored action.
    actions_[static_cast<std::size_t>(id)] = {action, id};
    Mirror(table, id);
    return action;
}

void CommandActions::Mirror(const CommandTable& table, CommandId id) const {
    QAction* action = Action(id);
    // A command whose action has not been made yet is left alone.
    if (action == nullptr) {
        return;
    }
    const CommandInfo& info = table.Info(id);
    const CommandState& state = table.State(id);
    // Menus show the shell's shortcut text after the tab; buttons and check boxes show the
    // caption alone, which the icon text holds.
    const QString menuText = FromUtf8(info.menuText);
    // Each property is written only when it differs, so a Mirror with nothing new leaves the
    // action as it was.
    if (action->text() != menuText) {
        action->setText(menuText);
    }
    const QString caption = FromUtf8(info.caption);
    if (action->iconText() != caption) {
        action->setIconText(caption);
    }
    const QString hint = FromUtf8(info.hint);
    if (action->statusTip() != hint) {
        action->setStatusTip(hint);
    }
    if (action->isEnabled() != state.enabled) {
        action->setEnabled(state.enabled);
    }
    if (action->isChecked() != state.checked) {
        action->setChecked(state.checked);
    }
}

std::optional<CommandId> CommandActions::Find(const QAction* action) const {
    for (const CommandAction& command : actions_) {
        // A null action never matches, so Find(nullptr) gives nothing, even though empty slots
        // hold null.
        if (command.action == action && action != nullptr) {
            return command.id;
        }
    }
    return std::nullopt;
}

QAction* CommandActions::Action(CommandId id) const {
    const auto index = static_cast<std::size_t>(id);
    // An id past the end gives nullptr rather than an out-of-range access.
    return index < actions_.size() ? actions_[index].action : nullptr;
}

}  // namespace konnexa

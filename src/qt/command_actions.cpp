#include "qt/command_actions.h"

#include <QAction>
#include <QIcon>

namespace konnexa {

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

QKeySequence KeySequenceOf(const KeyChord& chord) {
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
    const int key = chord.key >= KeyF1 ? Qt::Key_F1 + (chord.key - KeyF1) : chord.key;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

QAction* CommandActions::Add(QObject* owner, const CommandTable& table, CommandId id,
                             const QList<QIcon>& images) {
    const CommandInfo& info = table.Info(id);
    auto* action = new QAction(owner);
    action->setObjectName(QString::fromLatin1(info.name));
    action->setShortcut(KeySequenceOf(info.shortcut));
    action->setCheckable(info.checkable);
    if (info.imageIndex >= 0 && info.imageIndex < images.size()) {
        action->setIcon(images[info.imageIndex]);
    }
    if (actions_.size() <= static_cast<std::size_t>(id)) {
        actions_.resize(static_cast<std::size_t>(id) + 1);
    }
    actions_[static_cast<std::size_t>(id)] = {action, id};
    Mirror(table, id);
    return action;
}

void CommandActions::Mirror(const CommandTable& table, CommandId id) const {
    QAction* action = Action(id);
    if (action == nullptr) {
        return;
    }
    const CommandInfo& info = table.Info(id);
    const CommandState& state = table.State(id);
    const QString caption = FromUtf8(info.caption);
    if (action->text() != caption) {
        action->setText(caption);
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
        if (command.action == action && action != nullptr) {
            return command.id;
        }
    }
    return std::nullopt;
}

QAction* CommandActions::Action(CommandId id) const {
    const auto index = static_cast<std::size_t>(id);
    return index < actions_.size() ? actions_[index].action : nullptr;
}

}  // namespace konnexa

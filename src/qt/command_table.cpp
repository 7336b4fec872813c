/*
 * Keeps the window's commands as QActions in the order they were added, each with its category,
 * image index, group, tag and handler. Add creates an action as a child of its owner and records
 * it. Execute finds the command by its action pointer, runs the shared update pass and calls the
 * handler only if the action is still enabled afterwards.
 */
#include "qt/command_table.h"

#include <QAction>
#include <QIcon>

namespace konnexa {

QAction* CommandTable::Add(QObject* owner, const CommandDefinition& definition,
                           const QList<QIcon>& images, std::function<void()> execute) {
    auto* action = new QAction(definition.caption, owner);
    action->setObjectName(QString::fromLatin1(definition.name));
    action->setStatusTip(definition.hint);
    action->setShortcut(definition.shortcut);
    action->setCheckable(definition.checkable);
    action->setChecked(definition.checked);
    // The default index of -1, or an index at or past the end of the image list, leaves the action
    // without an icon.
    if (definition.imageIndex >= 0 && definition.imageIndex < images.size()) {
        action->setIcon(images[definition.imageIndex]);
    }
    commands_.push_back({action, definition.category, definition.imageIndex, definition.group,
                         definition.tag, std::move(execute)});
    return action;
}

void CommandTable::RunUpdatePass() const {
    if (update_) {
        update_();
    }
}

bool CommandTable::Execute(QAction* action) const {
    const Command* command = Find(action);
    if (command == nullptr) {
        return false;
    }
    // The update pass runs before the enabled check, so the check sees the state the pass has just
    // set rather than an earlier one.
    RunUpdatePass();
    if (!action->isEnabled()) {
        return false;
    }
    if (command->execute) {
        command->execute();
    }
    return true;
}

int CommandTable::FindPageAction(int tag) const {
    for (int index = 0; index < Count(); ++index) {
        // The scan follows table order, so two group-1 commands with tag 2 at indices 3 and 5 give
        // 3.
        if (At(index).group == 1 && At(index).tag == tag) {
            return index;
        }
    }
    return -1;
}

const Command* CommandTable::Find(const QAction* action) const {
    for (const Command& command : commands_) {
        if (command.action == action) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace konnexa

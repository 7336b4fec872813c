#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QList>

#include <optional>
#include <vector>

#include "shell/command_table.h"

class QAction;
class QObject;

namespace konnexa {

// One command of the shell's table as the window shows it.
struct CommandAction {
    QAction* action = nullptr;
    CommandId id = CommandId::Save;
};

// The shortcut of a key chord, and the chord of a key with its modifiers (an empty one for a
// key that no chord has).
QKeySequence KeySequenceOf(const KeyChord& chord);
KeyChord KeyChordOf(int key, Qt::KeyboardModifiers modifiers);

// The window's actions of the shell's commands, in the table's order. They only show the
// table (caption, hint, enabled, checked); the shell decides every state.
class CommandActions {
public:
    // Creates the action of a command as a child of owner, with the picture of its image
    // index and its present state.
    QAction* Add(QObject* owner, const CommandTable& table, CommandId id,
                 const QList<QIcon>& images);
    // Shows the command's present caption, hint and state.
    void Mirror(const CommandTable& table, CommandId id) const;

    int Count() const { return static_cast<int>(actions_.size()); }
    const CommandAction& At(int index) const {
        return actions_.at(static_cast<std::size_t>(index));
    }
    // Nothing when the action is not one of the table's.
    std::optional<CommandId> Find(const QAction* action) const;
    // Nothing before the command's action has been made.
    QAction* Action(CommandId id) const;

private:
    std::vector<CommandAction> actions_;
};

}  // namespace konnexa

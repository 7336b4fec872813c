#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QObject;

namespace konnexa {

// What the window's command list says of one command.
struct CommandDefinition {
    const char* name;  // "actSave"
    QString category;
    QString caption;
    QString hint;  // shown in the status bar
    QKeySequence shortcut;
    int imageIndex = -1;
    bool checkable = false;
    bool checked = false;
    int group = 0;
    int tag = 0;
};

struct Command {
    QAction* action = nullptr;
    QString category;
    int imageIndex = -1;
    int group = 0;
    int tag = 0;
    std::function<void()> execute;
};

// The window's commands in their fixed order. Executing a command first runs the update pass
// and does nothing when the command is disabled afterwards. A command never checks itself:
// its handler or the update pass sets the check.
class CommandTable {
public:
    // Creates the action as a child of owner, with the picture of its image index.
    QAction* Add(QObject* owner, const CommandDefinition& definition, const QList<QIcon>& images,
                 std::function<void()> execute);

    void SetUpdatePass(std::function<void()> update) { update_ = std::move(update); }
    void RunUpdatePass() const;

    // Runs the update pass, then the command's handler when the command is enabled. False
    // when the command is not in the table or disabled.
    bool Execute(QAction* action) const;

    // The index of the first command of group 1 with this tag; -1 when there is none.
    int FindPageAction(int tag) const;

    int Count() const { return static_cast<int>(commands_.size()); }
    const Command& At(int index) const { return commands_.at(static_cast<std::size_t>(index)); }
    // Nothing when the action is not in the table.
    const Command* Find(const QAction* action) const;

private:
    std::vector<Command> commands_;
    std::function<void()> update_;
};

}  // namespace konnexa

#pragma once

#include <QString>
#include <QToolButton>

class QAction;

namespace konnexa {

// A toolbar button that shows one command: its picture and caption, its enabled state and,
// for a check button, its check. A click executes the command. Unlike a plain tool button it
// can keep a hint of its own and can stay a plain button for a command that has a check.
class CommandToolButton : public QToolButton {
    Q_OBJECT

public:
    CommandToolButton(QAction* command, bool checkButton, QString ownHint = {},
                      QWidget* parent = nullptr);

    QAction* Command() const { return command_; }

private:
    void Sync();

    QAction* command_;
    bool checkButton_;
    QString ownHint_;
};

}  // namespace konnexa

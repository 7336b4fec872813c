#pragma once

#include <QString>
#include <QToolButton>
#include <QWidgetAction>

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

    // Picture, caption and a narrow margin: the six buttons of the connection page fit the
    // window's designed width in the desktop's usual font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void Sync();

    QAction* command_;
    bool checkButton_;
    QString ownHint_;
};

// A command button's place on a toolbar: the toolbar shows a CommandToolButton for it. Where
// the toolbar is too narrow for the button, its overflow menu shows this entry instead: the
// command's caption and picture, its enabled state and check; choosing it executes the command.
class CommandButtonAction : public QWidgetAction {
    Q_OBJECT

public:
    CommandButtonAction(QAction* command, bool checkButton, QString ownHint, QObject* parent);

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    void Sync();

    QAction* command_;
    bool checkButton_;
    QString ownHint_;
};

}  // namespace konnexa

/*
 * Mirrors one QAction on a tool button: Sync copies its caption, icon, enabled state and hint,
 * plus the check for a check button. Sync runs once when the button is made and again on every
 * changed signal of the command. A click triggers the command after the check that Qt toggled on
 * the button is put back to the command's, so the command's own toggle is what shows.
 */
#include "app/command_tool_button.h"

#include <QAction>

namespace konnexa {

CommandToolButton::CommandToolButton(QAction* command, bool checkButton, QString ownHint,
                                     QWidget* parent)
    : QToolButton(parent),
      command_(command),
      checkButton_(checkButton),
      ownHint_(std::move(ownHint)) {
    setObjectName(command->objectName() + QStringLiteral("Button"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setCheckable(checkButton_);
    Sync();
    connect(command_, &QAction::changed, this, &CommandToolButton::Sync);
    // The command decides its check; the button only shows it.
    connect(this, &QToolButton::clicked, this, [this] {
        if (checkButton_) {
            setChecked(command_->isChecked());
        }
        command_->trigger();
    });
}

void CommandToolButton::Sync() {
    setText(command_->text());
    setIcon(command_->icon());
    setEnabled(command_->isEnabled());
    // A hint of the button's own, when not empty, replaces the command's status tip.
    setStatusTip(ownHint_.isEmpty() ? command_->statusTip() : ownHint_);
    if (checkButton_) {
        setChecked(command_->isChecked());
    }
}

}  // namespace konnexa

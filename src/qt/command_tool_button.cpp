/*
 * Mirrors a QAction onto a toolbar button, and onto a menu entry that stands in for that button.
 * Both copies re-read the action in Sync on every changed signal, so they follow its caption,
 * picture, enabled state and check. A click or a choice first resets the copy's own check to the
 * action's and then triggers the action, so only the action's handler or the update pass changes
 * the check. CommandButtonAction creates a CommandToolButton only when its parent widget is a
 * toolbar.
 */
#include "qt/command_tool_button.h"

#include <QAction>
#include <QToolBar>

#include <algorithm>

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
            // A checkable QToolButton toggles itself before it emits clicked. Putting back the
            // action's check undoes that toggle, and the changed signal after trigger then shows
            // the new check.
            setChecked(command_->isChecked());
        }
        command_->trigger();
    });
}

QSize CommandToolButton::sizeHint() const {
    constexpr int kMargin = 3;  // on each side, room for the raised frame
    constexpr int kGap = 3;     // between picture and caption
    const QSize standard = QToolButton::sizeHint();
    const int width =
        kMargin + iconSize().width() + kGap + fontMetrics().horizontalAdvance(text()) + kMargin;
    // The narrower width wins. For example, a 16-pixel icon with 40-pixel text gives 3 + 16 + 3 +
    // 40 + 3 = 65, which is used when the standard width is larger.
    return {std::min(standard.width(), width), standard.height()};
}

void CommandToolButton::Sync() {
    setText(command_->iconText());
    setIcon(command_->icon());
    setEnabled(command_->isEnabled());
    // A hint given to the button replaces the action's status tip; an empty one falls back to it.
    setStatusTip(ownHint_.isEmpty() ? command_->statusTip() : ownHint_);
    if (checkButton_) {
        setChecked(command_->isChecked());
    }
}

CommandButtonAction::CommandButtonAction(QAction* command, bool checkButton, QString ownHint,
                                         QObject* parent)
    : QWidgetAction(parent),
      command_(command),
      checkButton_(checkButton),
      ownHint_(std::move(ownHint)) {
    Sync();
    connect(command_, &QAction::changed, this, &CommandButtonAction::Sync);
    connect(this, &QAction::triggered, command_, [this] {
        // The command decides its check; the entry only shows it.
        setChecked(command_->isChecked());
        command_->trigger();
    });
}

QWidget* CommandButtonAction::createWidget(QWidget* parent) {
    // In a menu the entry is an ordinary item.
    if (qobject_cast<QToolBar*>(parent) == nullptr) {
        return nullptr;
    }
    return new CommandToolButton(command_, checkButton_, ownHint_, parent);
}

void CommandButtonAction::Sync() {
    setText(command_->text());
    setIcon(command_->icon());
    setEnabled(command_->isEnabled());
    setCheckable(command_->isCheckable());
    setChecked(command_->isChecked());
}

}  // namespace konnexa

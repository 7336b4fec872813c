/*
 * Shows the program's modal message dialog. ExecuteMessageDialog builds a TMessageForm over the
 * active window, beeps, starts a countdown when seconds are positive and runs the form's modal
 * loop. ShowWarning and MessageDialog fix the kind, the buttons or the countdown.
 */
#include "qt/message_dialog.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "qt/message_form.h"

namespace konnexa {

int ExecuteMessageDialog(const QString& text, MessageKind kind, MessageButtons buttons,
                         int seconds) {
    TMessageForm form(QApplication::activeWindow(), text, kind, buttons);
    // One sound for every kind: the platform offers no more than its beep.
    QApplication::beep();

    // Declared after the form, the timer is destroyed before it but outlives exec, as
    // StartCountdown requires.
    std::unique_ptr<QTimer> countdownTimer;
    const bool waitingNotice = buttons.Empty();
    // Example: no buttons and seconds 0 give a 10-second notice whose band shows the seconds left.
    if (waitingNotice) {
        seconds = std::max(seconds, 10);
    }
    if (seconds > 0) {
        countdownTimer = std::make_unique<QTimer>();
        form.StartCountdown(*countdownTimer, seconds, waitingNotice);
    }
    return form.exec();
}

int ShowWarning(const QString& text, int seconds) {
    return ExecuteMessageDialog(text, MessageKind::Warning, {MessageButton::OK}, seconds);
}

int MessageDialog(const QString& text, MessageKind kind, MessageButtons buttons) {
    return ExecuteMessageDialog(text, kind, buttons, 0);
}

}  // namespace konnexa

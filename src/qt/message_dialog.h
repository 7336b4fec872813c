#pragma once

#include <QString>

#include "shell/message_kinds.h"

namespace konnexa {

// Shows text in a modal TMessageForm over the active window and returns the result code of
// the button that ended it (MessageResult): ResultOk when the countdown of seconds ran out,
// ResultCancel for the close box. Without buttons the dialog is a waiting notice that counts
// down at least 10 seconds and cannot be closed by the user. Plays the kind's sound.
int ExecuteMessageDialog(const QString& text, MessageKind kind, MessageButtons buttons,
                         int seconds);

// A warning with an OK button, optionally closing itself after seconds.
int ShowWarning(const QString& text, int seconds = 0);

// A message or question without countdown.
int MessageDialog(const QString& text, MessageKind kind, MessageButtons buttons);

}  // namespace konnexa

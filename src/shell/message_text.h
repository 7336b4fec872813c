#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/message_kinds.h"

namespace konnexa {

// The window caption of a message: the application title, " : " and the kind's caption text.
std::string DialogCaption(std::string_view applicationTitle, MessageKind kind);

// The text without its accelerator marks.
std::string RemoveAmpersands(std::string_view text);

// The plain-text copy of a dialog for the clipboard: caption, message and the button captions
// (each followed by three blanks, accelerator marks removed), each block under a line of 27
// underscores, every line ended by CR LF.
std::string DialogText(std::string_view caption, std::string_view message,
                       std::span<const std::string> buttonCaptions);

// The message as it is shown: every CR LF and every lone CR becomes one line feed, so that
// texts written with CR line breaks show them on this platform too.
std::string DisplayText(std::string_view message);

}  // namespace konnexa

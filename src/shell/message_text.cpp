/*
 * Builds a message dialog's title, its captions without accelerator marks, a plain-text copy of
 * the whole dialog, and the message with uniform line ends for display.
 */
#include "shell/message_text.h"

namespace konnexa {

std::string DialogCaption(std::string_view applicationTitle, MessageKind kind) {
    std::string caption(applicationTitle);
    caption += " : ";
    caption += KindCaption(kind);
    return caption;
}

std::string RemoveAmpersands(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (const char c : text) {
        // Every '&' is dropped, so a doubled one leaves none.
        if (c != '&') {
            plain += c;
        }
    }
    return plain;
}

std::string DialogText(std::string_view caption, std::string_view message,
                       std::span<const std::string> buttonCaptions) {
    constexpr std::string_view kLineBreak = "\r\n";
    const std::string divider = std::string(27, '_') + std::string(kLineBreak);
    std::string buttons;
    for (const std::string& buttonCaption : buttonCaptions) {
        buttons += RemoveAmpersands(buttonCaption);
        buttons += "   ";
    }
    std::string text;
    // Caption, message and button row each follow a 27-underscore divider, and a fourth divider
    // ends the text; the last button also keeps its three trailing spaces.
    for (const std::string_view block : {caption, message, std::string_view(buttons)}) {
        text += divider;
        text += block;
        text += kLineBreak;
    }
    text += divider;
    return text;
}

std::string DisplayText(std::string_view message) {
    std::string shown;
    shown.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] != '\r') {
            shown += message[i];
        } else if (i + 1 >= message.size() || message[i + 1] != '\n') {
            shown += '\n';
        }
    }
    return shown;
}

}  // namespace konnexa

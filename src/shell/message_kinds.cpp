#include "shell/message_kinds.h"

#include <array>

namespace konnexa {
namespace {

constexpr std::array<MessageButtonInfo, kMessageButtonCount> kButtons = {{
    {"Yes", "&Ja", ResultYes},
    {"No", "&Nein", ResultNo},
    {"OK", "&ok", ResultOk},
    {"Cancel", "&Abbrechen", ResultCancel},
    {"Abort", "A&bbruch", ResultAbort},
    {"Retry", "&Wiederholen", ResultRetry},
    {"Ignore", "&Ignorieren", ResultIgnore},
    {"All", "Alle", ResultAll},
    {"NoToAll", "Nicht alle", ResultNoToAll},
    {"YesToAll", "Ja für alle", ResultYesToAll},
    {"Help", "Hilfe", ResultNone},
}};

constexpr std::array<std::string_view, 5> kKindCaptions = {
    "Warnung !", "Fehler !", "Information", "Bitte bestätigen Sie", "Wichtiger Hinweis!",
};

}  // namespace

std::vector<MessageButton> MessageButtons::InOrder() const {
    std::vector<MessageButton> members;
    for (int index = 0; index < kMessageButtonCount; ++index) {
        const auto button = static_cast<MessageButton>(index);
        if (Contains(button)) {
            members.push_back(button);
        }
    }
    return members;
}

const MessageButtonInfo& ButtonInfo(MessageButton button) {
    return kButtons.at(static_cast<std::size_t>(button));
}

std::string_view KindCaption(MessageKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    // A kind from outside the table reads as a warning.
    return index < kKindCaptions.size() ? kKindCaptions[index] : kKindCaptions[0];
}

MessageButton DefaultButton(MessageButtons buttons) {
    for (const MessageButton candidate :
         {MessageButton::OK, MessageButton::Yes, MessageButton::No}) {
        if (buttons.Contains(candidate)) {
            return candidate;
        }
    }
    return MessageButton::Retry;
}

MessageButton CancelButton(MessageButtons buttons) {
    for (const MessageButton candidate : {MessageButton::Cancel, MessageButton::No}) {
        if (buttons.Contains(candidate)) {
            return candidate;
        }
    }
    return MessageButton::OK;
}

}  // namespace konnexa

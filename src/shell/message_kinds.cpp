/*
 * Looks up each message button's object name, caption and result code in one table indexed by the
 * button's numeric value, and picks the caption of a message kind and the buttons that Enter and
 * Escape press. The table's rows must therefore follow the order of MessageButton, and the
 * static_assert ties the caption list's length to the button count.
 */
#include "shell/message_kinds.h"

#include <array>

#include "texts/dialogs.h"

namespace konnexa {
namespace {

static_assert(texts::kMessageButtonCaptions.size() == kMessageButtonCount);
constexpr const auto& kCaptions = texts::kMessageButtonCaptions;
constexpr std::array<MessageButtonInfo, kMessageButtonCount> kButtons = {{
    {"Yes", kCaptions[0], ResultYes},
    {"No", kCaptions[1], ResultNo},
    {"OK", kCaptions[2], ResultOk},
    {"Cancel", kCaptions[3], ResultCancel},
    {"Abort", kCaptions[4], ResultAbort},
    {"Retry", kCaptions[5], ResultRetry},
    {"Ignore", kCaptions[6], ResultIgnore},
    {"All", kCaptions[7], ResultAll},
    {"NoToAll", kCaptions[8], ResultNoToAll},
    {"YesToAll", kCaptions[9], ResultYesToAll},
    {"Help", kCaptions[10], ResultNone},
}};

constexpr const auto& kKindCaptions = texts::kMessageKindCaptions;

}  // namespace

std::vector<MessageButton> MessageButtons::InOrder() const {
    std::vector<MessageButton> members;
    // Only indices below the button count are tested, so stray high bits are ignored;
    // FromBits(0b101) gives Yes, then OK.
    for (int index = 0; index < kMessageButtonCount; ++index) {
        const auto button = static_cast<MessageButton>(index);
        if (Contains(button)) {
            members.push_back(button);
        }
    }
    return members;
}

const MessageButtonInfo& ButtonInfo(MessageButton button) {
    // at() throws std::out_of_range for a value cast from outside the enum rather than reading
    // past the table.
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

// For the set Abort, Retry, Ignore neither candidate is present, so Escape maps to OK although no
// OK button is there.
MessageButton CancelButton(MessageButtons buttons) {
    for (const MessageButton candidate : {MessageButton::Cancel, MessageButton::No}) {
        if (buttons.Contains(candidate)) {
            return candidate;
        }
    }
    return MessageButton::OK;
}

}  // namespace konnexa

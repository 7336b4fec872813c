#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace konnexa {

// What a message is about; each kind has its caption text, icon and sound.
enum class MessageKind : std::uint8_t {
    Warning = 0,
    Error = 1,
    Information = 2,
    Confirmation = 3,
    Notice = 4,
};

// The buttons a message dialog can show, in the order they appear from left to right.
enum class MessageButton : std::uint8_t {
    Yes = 0,
    No = 1,
    OK = 2,
    Cancel = 3,
    Abort = 4,
    Retry = 5,
    Ignore = 6,
    All = 7,
    NoToAll = 8,
    YesToAll = 9,
    Help = 10,
};
inline constexpr int kMessageButtonCount = 11;

// The result codes of a message dialog.
enum MessageResult : int {
    ResultNone = 0,    // the help button: the dialog stays open
    ResultOk = 1,      // also the end of a countdown
    ResultCancel = 2,  // also the close box
    ResultAbort = 3,
    ResultRetry = 4,
    ResultIgnore = 5,
    ResultYes = 6,
    ResultNo = 7,
    ResultAll = 8,
    ResultNoToAll = 9,
    ResultYesToAll = 10,
};

// A set of buttons, bit i standing for the button of index i.
class MessageButtons {
public:
    constexpr MessageButtons() = default;
    constexpr MessageButtons(std::initializer_list<MessageButton> buttons) {
        for (const MessageButton button : buttons) {
            bits_ = static_cast<std::uint16_t>(bits_ | Bit(button));
        }
    }
    static constexpr MessageButtons FromBits(std::uint16_t bits) {
        MessageButtons set;
        set.bits_ = bits;
        return set;
    }

    constexpr std::uint16_t Bits() const { return bits_; }
    constexpr bool Contains(MessageButton button) const { return (bits_ & Bit(button)) != 0; }
    // Bits above the last button stand for nothing.
    constexpr bool Empty() const { return (bits_ & kKnownBits) == 0; }

    // The members in the order of the button table.
    std::vector<MessageButton> InOrder() const;

private:
    static constexpr std::uint16_t kKnownBits = (1U << kMessageButtonCount) - 1U;
    static constexpr std::uint16_t Bit(MessageButton button) {
        return static_cast<std::uint16_t>(1U << static_cast<unsigned>(button));
    }

    std::uint16_t bits_ = 0;
};

struct MessageButtonInfo {
    std::string_view name;     // the button's object name
    std::string_view caption;  // "&" marks the accelerator letter
    int result;
};

const MessageButtonInfo& ButtonInfo(MessageButton button);

// The German caption text of a kind, such as "Bitte bestätigen Sie".
std::string_view KindCaption(MessageKind kind);

// The button that Enter presses at first: OK, else Yes, else No, else Retry, whether shown or not.
MessageButton DefaultButton(MessageButtons buttons);
// The button that Escape presses: Cancel, else No, else OK, whether shown or not.
MessageButton CancelButton(MessageButtons buttons);

}  // namespace konnexa

/*
 * Shows an error in a standard message box with the critical icon and the application title, after
 * ErrorDisplayText may close the message with a full stop.
 */
#include "platform/windows/wide_text.h"
#include "win32/dialogs/dialog_support.h"
#include "win32/dialogs/dialogs.h"

namespace konnexa::win32 {

std::string ErrorDisplayText(std::string_view message) {
    std::string text(message);
    // Only a last byte sorting above '.' gets one: "Saved" becomes "Saved.", while "Done!" and
    // "Wait," keep theirs.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

void ShowErrorDisplay(HWND owner, std::string_view message) {
    if (owner == nullptr) {
        owner = GetActiveWindow();
    }
    MessageBoxW(owner, WideFromUtf8(ErrorDisplayText(message)).c_str(),
                WideFromUtf8(kApplicationTitle).c_str(), MB_OK | MB_ICONHAND);
}

}  // namespace konnexa::win32

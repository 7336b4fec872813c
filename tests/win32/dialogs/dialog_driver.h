#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace konnexa::win32::test {

// Runs a step on the dialog that this thread shows next, from inside the dialog's own modal
// loop: a thread timer looks for a shown dialog window and hands it to the step once. A step
// may chain the next one with Then; posted keys reach the dialog before the next step runs,
// because timer messages come after every posted message. A dialog still open 30 seconds after
// the last step fails the test and is closed.
void Then(std::function<void(HWND dialog)> step);

// The dialog window this thread shows, or none.
HWND ShownDialog();

// Posts a key press to the control with the focus (the dialog without one).
void PostKey(HWND dialog, UINT virtualKey);
// Presses Ctrl (and Shift) for the keys that are posted next, or lets them go.
void HoldModifiers(bool ctrl, bool shift);

// The dialog's child windows of a class, in their order (which is the tab order).
std::vector<HWND> ChildrenOfClass(HWND dialog, const wchar_t* windowClass);
// A window's text in UTF-8.
std::string TextOf(HWND window);

// The clipboard's Unicode text in UTF-8; empty when it has none.
std::string ClipboardText();
void SetClipboardText(const std::wstring& text);

}  // namespace konnexa::win32::test

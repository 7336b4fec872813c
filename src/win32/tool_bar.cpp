/*
 * Builds a toolbar control from ToolBarLayout and the command table, then keeps the buttons'
 * enabled and checked states in step with the table through Reflect. Each button's identifier is
 * ControlIdOf its command, which is also how HintOf maps an identifier back to a button. If the
 * control cannot be created, every method does nothing and Height gives 0.
 */
#include "win32/tool_bar.h"

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "platform/windows/wide_text.h"
#include "shell/window_layout.h"
#include "win32/control_ids.h"

namespace konnexa {

ToolBar::ToolBar(HWND parent, int controlId, const CommandTable& commands, HIMAGELIST images,
                 HFONT font)
    : commands_(commands) {
    // CCS_NORESIZE and CCS_NOPARENTALIGN stop the control from sizing and placing itself, so only
    // Place decides where it goes. TBSTYLE_LIST puts each caption beside its picture.
    handle_ = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                              WS_CHILD | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_LIST |
                                  CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                              0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                              GetModuleHandleW(nullptr), nullptr);
    if (handle_ == nullptr) {
        return;
    }
    if (font != nullptr) {
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // Sent before any button is added, so the control reads the TBBUTTON records at this size.
    SendMessageW(handle_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(handle_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    SendMessageW(handle_, TB_SETMAXTEXTROWS, 1, 0);
    for (const ToolButtonLayout& button : ToolBarLayout()) {
        const CommandInfo& info = commands_.Info(button.command);
        std::wstring caption = WideFromUtf8(info.caption);
        TBBUTTON tb{};
        // I_IMAGENONE when there is no image list or the command has no picture (a negative
        // index), so the button shows its text only.
        tb.iBitmap = images != nullptr && info.imageIndex >= 0 ? info.imageIndex : I_IMAGENONE;
        tb.idCommand = ControlIdOf(button.command);
        tb.fsState = TBSTATE_ENABLED;
        tb.fsStyle = static_cast<BYTE>(BTNS_AUTOSIZE | BTNS_SHOWTEXT |
                                       (button.checkButton ? BTNS_CHECK : BTNS_BUTTON));
        tb.iString = reinterpret_cast<INT_PTR>(caption.c_str());
        SendMessageW(handle_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&tb));
    }
    SendMessageW(handle_, TB_AUTOSIZE, 0, 0);
    // Without this call every new button would stay enabled and unchecked until its first Reflect.
    ReflectAll();
}

void ToolBar::Reflect(CommandId command) {
    if (handle_ == nullptr) {
        return;
    }
    // Each layout entry for this command is updated; a command with no button changes nothing.
    for (const ToolButtonLayout& button : ToolBarLayout()) {
        if (button.command != command) {
            continue;
        }
        const CommandState& state = commands_.State(command);
        const auto id = static_cast<WPARAM>(ControlIdOf(command));
        SendMessageW(handle_, TB_ENABLEBUTTON, id, MAKELPARAM(state.enabled ? TRUE : FALSE, 0));
        // A plain button is sent as unchecked whatever the table's checked flag says.
        SendMessageW(handle_, TB_CHECKBUTTON, id,
                     MAKELPARAM(button.checkButton && state.checked ? TRUE : FALSE, 0));
    }
}

void ToolBar::ReflectAll() {
    for (const ToolButtonLayout& button : ToolBarLayout()) {
        Reflect(button.command);
    }
}

int ToolBar::Height() const {
    if (handle_ == nullptr) {
        return 0;
    }
    // The high word is the button height, so e.g. 22 gives a toolbar height of 26.
    const auto size = static_cast<DWORD>(SendMessageW(handle_, TB_GETBUTTONSIZE, 0, 0));
    // A small margin around the buttons.
    return HIWORD(size) + 4;
}

void ToolBar::Place(int left, int top, int width) {
    if (handle_ != nullptr) {
        MoveWindow(handle_, left, top, width, Height(), TRUE);
    }
}

std::optional<std::string> ToolBar::HintOf(int id) const {
    for (const ToolButtonLayout& button : ToolBarLayout()) {
        if (ControlIdOf(button.command) == id) {
            // A hint in the layout comes first, and an empty one falls back to the command's hint;
            // an identifier that no button has gives nullopt.
            return button.hint.empty() ? commands_.Info(button.command).hint
                                       : std::string(button.hint);
        }
    }
    return std::nullopt;
}

}  // namespace konnexa

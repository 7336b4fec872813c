#pragma once

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/fake_seams.h"
#include "fakes/temporary_folder.h"
#include "main_window_access.h"
#include "monitor/connection_columns.h"
#include "platform/windows/wide_text.h"
#include "shell/main_shell.h"
#include "win32/control_ids.h"
#include "win32/main_window.h"
#include "win32/report_list_view.h"
#include "win32/status_bar.h"

namespace konnexa::testing {

// Whether every pixel of a place in a window's client area is the window background's colour,
// as the screen shows it now.
inline bool PlaceIsBlank(HWND window, const RECT& place) {
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    HDC context = GetDC(window);
    bool blank = true;
    for (int y = place.top; y < place.bottom && blank; ++y) {
        for (int x = place.left; x < place.right && blank; ++x) {
            blank = GetPixel(context, x, y) == background;
        }
    }
    ReleaseDC(window, context);
    return blank;
}

// The text of a status bar panel, as the control holds it.
inline std::string PanelText(HWND bar, int panel) {
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(panel),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return Utf8FromWide(text);
}

inline std::string WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8FromWide(text);
}

// The rows a list view counts and the text of one of its cells, as the control gives them.
inline int ItemCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}
inline std::string ItemText(HWND list, int item, int column) {
    std::wstring text(260, L'\0');
    LVITEMW lvItem{};
    lvItem.iSubItem = column;
    lvItem.pszText = text.data();
    lvItem.cchTextMax = static_cast<int>(text.size());
    const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                                     reinterpret_cast<LPARAM>(&lvItem));
    text.resize(static_cast<std::size_t>(length));
    return Utf8FromWide(text);
}
inline int SelectedItem(HWND list) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
}
inline void SelectItem(HWND list, int item) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(&state));
}

// Handles the messages that are waiting, as the window's loop would.
inline void PumpMessages(MainWindow& window) {
    Parts(window).ProcessPendingMessages();
}

// The key presses of a shortcut, as the window's message loop gets them, with the modifier
// keys held in this thread's keyboard state.
inline void PressKeys(MainWindow& window, HWND target, UINT key,
                      std::initializer_list<int> modifiers) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    BYTE held[256];
    std::copy(std::begin(state), std::end(state), std::begin(held));
    for (const int modifier : modifiers) {
        held[modifier] = 0x80;
    }
    SetKeyboardState(held);
    const bool alt = std::find(modifiers.begin(), modifiers.end(), VK_MENU) != modifiers.end();
    MSG message{target, static_cast<UINT>(alt ? WM_SYSKEYDOWN : WM_KEYDOWN),
                key,    alt ? (1 << 29) : 0,
                0,      {}};
    Parts(window).DispatchOne(message);
    SetKeyboardState(state);
}

// Whether the program's loop has been told to end; the message stays for the next look.
inline bool QuitPosted() {
    MSG message{};
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}
inline void DropQuit() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE) {
    }
}

// A main window off screen over fake seams, with its settings in a folder of its own; it
// records what it shows and asks, and answers the questions as scripted.
struct WindowHarness {
    WindowHarness() {
        const FakeSeams seams = InstallFakeSeams(platform);
        endpoints = seams.endpoints;
        resolver = seams.resolver;
        closer = seams.closer;
        host = seams.host;
        tables = seams.tables;
    }

    ~WindowHarness() {
        window.reset();
        DropQuit();
    }

    std::string SettingsFile() const {
        return (folder.Path() / "Konnexa" / "Konnexa.ini").string();
    }

    MainWindow& Create() {
        MainWindow::Options options;
        options.showError = [this](HWND, std::string_view text) { errors.emplace_back(text); };
        options.showWarning = [this](HWND, std::string_view text) { warnings.emplace_back(text); };
        options.askMessage = [this](HWND, std::string_view text, MessageKind, MessageButtons) {
            questions.emplace_back(text);
            // While the question is open, the program's other windows may be active.
            if (whileAsking) {
                whileAsking();
            }
            return answer;
        };
        options.askSaveFileName = [this](HWND, const SaveFileQuestion&) { return saveAnswer; };
        options.openAddress = [this](std::string_view address) {
            opened.emplace_back(address);
            return true;
        };
        options.startProgram = [](std::string_view) { return true; };
        options.trayAvailable = true;
        options.paths =
            ShellPaths{SettingsFile(), folder.Path().string(), {}, {}, {}, usageDatabase};
        options.offScreen = true;
        window = std::make_unique<MainWindow>(platform, std::move(options));
        return *window;
    }

    HWND List(ShellList list) { return Parts(*window).View(list).Handle(); }
    HWND Bar() { return Parts(*window).Bar().Handle(); }

    void Command(CommandId command) {
        SendMessageW(window->Handle(), WM_COMMAND, MAKEWPARAM(ControlIdOf(command), 0), 0);
    }

    // The person chooses a page's tab: the tab control changes and tells its parent.
    void ChoosePage(int page) {
        HWND tabs = Parts(*window).PageControl();
        SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
        NMHDR header{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)),
                     static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(window->Handle(), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }

    // A click on a column header of the connection list.
    void ClickHeader(int column) {
        HWND list = List(ShellList::Connections);
        NMLISTVIEW click{};
        click.hdr = {list, static_cast<UINT_PTR>(GetDlgCtrlID(list)),
                     static_cast<UINT>(LVN_COLUMNCLICK)};
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageW(window->Handle(), WM_NOTIFY, click.hdr.idFrom,
                     reinterpret_cast<LPARAM>(&click));
    }

    TemporaryFolder folder;
    Platform platform;
    FakeEndpointSource* endpoints = nullptr;
    FakeReverseResolver* resolver = nullptr;
    FakeConnectionCloser* closer = nullptr;
    FakeHostSystem* host = nullptr;
    FakeNetworkTables* tables = nullptr;

    int answer = 7;  // "Nein"
    // The save dialog's answer; nothing as when the person cancels.
    std::optional<std::string> saveAnswer;
    std::function<void()> whileAsking;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    std::vector<std::string> opened;
    // The usage database the window keeps; none counts the usage without keeping it.
    std::string usageDatabase;
    std::unique_ptr<MainWindow> window;
};

// A test of the window made over three established TCP connections and no UDP endpoint.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness.endpoints->PushTcp(
            Snapshot({Established(5, 40005), Established(6, 40006), Established(7, 40007)}));
        harness.endpoints->PushUdp(UdpEndpointSnapshot{});
        harness.Create();
    }

    WindowHarness harness;
};

}  // namespace konnexa::testing

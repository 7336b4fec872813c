/*
 * Builds the whole main window over fake platform seams, keeps its settings in a temporary folder
 * named per process, and drives it with the same WM_COMMAND messages its menus send. Members are
 * built in declaration order: the scratch folder comes first because the options point into it,
 * then the platform, the seams installed on it, and the window. Each action ends in Settle, so the
 * window is idle when a call returns.
 */
#include "window_bench.h"

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "shell/connection_view.h"
#include "win32/control_ids.h"
#include "win32/main_window.h"
#include "win32/report_list_view.h"
#include "win32/window/main_window_access.h"

namespace konnexa::bench {

// A duration in doubles keeps fractions, so 1500 microseconds gives 1.5.
double MillisecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// The process id in the name keeps benches running at once apart; create_directories throws if the
// folder cannot be made.
ScratchFolder::ScratchFolder()
    : path_(std::filesystem::temp_directory_path() /
            ("konnexa-bench-" + std::to_string(GetCurrentProcessId()))) {
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps the destructor from throwing when files cannot be removed.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// platform_ is declared before seams_, so it exists when the fakes are installed on it.
WindowBench::WindowBench() : seams_(testing::InstallFakeSeams(platform_)) {
    MainWindow::Options options;
    options.showError = [](HWND, std::string_view text) {
        std::fprintf(stderr, "error display: %.*s\n", static_cast<int>(text.size()), text.data());
    };
    options.showWarning = options.showError;
    // Every question gets the same fixed answer and no dialog is shown.
    options.askMessage = [](HWND, std::string_view, MessageKind, MessageButtons) { return 7; };
    // Save questions get no file name back.
    options.askSaveFileName = [](HWND, const SaveFileQuestion&) {
        return std::optional<std::string>();
    };
    options.openAddress = [](std::string_view) { return true; };
    options.startProgram = [](std::string_view) { return true; };
    options.trayAvailable = true;
    options.paths = ShellPaths{
        (folder_.Path() / "Konnexa.ini").string(), folder_.Path().string(), {}, {}, {}, {}};
    seams_.endpoints->PushUdp(UdpEndpointSnapshot{});
    window_ = std::make_unique<MainWindow>(platform_, std::move(options));
    // SW_SHOWNOACTIVATE shows the window without taking the focus.
    window_->Show(SW_SHOWNOACTIVATE);
    Settle();
}

// The window is destroyed first, then any WM_QUIT left in the thread's queue is removed, so a
// later bench on this thread does not see it.
WindowBench::~WindowBench() {
    window_.reset();
    MSG message{};
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE) {
    }
}

void WindowBench::ShowConnectionPage() {
    // An empty TCP table is pushed before the command, so the page's first read has one.
    seams_.endpoints->PushTcp(testing::Snapshot({}));
    Command(CommandId::Connections);
}

void WindowBench::Command(CommandId command) {
    // A high word of 0 marks the command as coming from a menu rather than an accelerator or a
    // control.
    SendMessageW(window_->Handle(), WM_COMMAND, MAKEWPARAM(ControlIdOf(command), 0), 0);
    Settle();
}

void WindowBench::SetChecked(CommandId command, bool on) {
    // The command flips the check, so it is sent only when the state differs; repeated calls with
    // the same value change nothing.
    if (Parts(*window_).Shell().Commands().Checked(command) != on) {
        Command(command);
    }
}

double WindowBench::Refresh(TcpEndpointSnapshot table) {
    // The count is read before the table is moved away.
    const std::size_t connections = table.rows.size();
    seams_.endpoints->PushTcp(std::move(table));
    // The clock starts after the push, so only the window's own work is timed.
    const auto start = std::chrono::steady_clock::now();
    SendMessageW(window_->Handle(), WM_COMMAND, MAKEWPARAM(ControlIdOf(CommandId::Refresh), 0), 0);
    Settle();
    const double elapsed = MillisecondsSince(start);
    // A mismatch is reported only without a filter, because filtering shows fewer rows.
    if (ShownRows() != connections && !Parts(*window_).Shell().ConnectionPage().Filtering()) {
        std::fprintf(stderr, "the list shows %zu rows instead of %zu\n", ShownRows(), connections);
    }
    return elapsed;
}

std::size_t WindowBench::ShownRows() const {
    return static_cast<std::size_t>(SendMessageW(
        Parts(*window_).View(ShellList::Connections).Handle(), LVM_GETITEMCOUNT, 0, 0));
}

HWND WindowBench::FilterField() const {
    return GetDlgItem(window_->Handle(), IdFilterEdit);
}

void WindowBench::Settle() {
    MSG message{};
    // Every queued message goes through the window's own dispatch until none is left; WM_QUIT is
    // skipped.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (message.message != WM_QUIT) {
            Parts(*window_).DispatchOne(message);
        }
    }
    // RDW_UPDATENOW paints all pending regions, children included, before returning, so the
    // timings include drawing.
    RedrawWindow(window_->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Parts(*window_).Shell().ACLUpdate();
}

}  // namespace konnexa::bench

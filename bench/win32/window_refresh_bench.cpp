// Times the whole main window's refresh (F5 on the connection page) over fake endpoint tables:
// one that changes nothing, one that adds rows and one that removes them again, each until the
// window has drawn the result and is idle again. A refresh that adds or removes rows is to cost
// about what an unchanged one does: the rows are told to the list control as one new count.
#include "window_refresh_bench.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/fake_seams.h"
#include "win32/control_ids.h"
#include "win32/main_window.h"
#include "win32/report_list_view.h"

namespace konnexa::bench {

namespace {

using Clock = std::chrono::steady_clock;
using testing::Established;
using testing::Snapshot;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Connections numbered from 0: each has a local port of its own.
std::vector<TcpEndpointRow> Connections(std::size_t count) {
    std::vector<TcpEndpointRow> rows;
    rows.reserve(count);
    for (std::size_t number = 0; number < count; ++number) {
        rows.push_back(Established(static_cast<std::uint8_t>(1 + number % 250),
                                   static_cast<std::uint16_t>(10000 + number)));
    }
    return rows;
}

// A folder of the bench's own for the settings, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("konnexa-bench-" + std::to_string(GetCurrentProcessId()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class WindowBench {
public:
    WindowBench() : seams_(testing::InstallFakeSeams(platform_)) {
        MainWindow::Options options;
        options.showError = [](HWND, std::string_view text) {
            std::fprintf(stderr, "error display: %.*s\n", static_cast<int>(text.size()),
                         text.data());
        };
        options.showWarning = options.showError;
        options.askMessage = [](HWND, std::string_view, MessageKind, MessageButtons) { return 7; };
        options.askSaveFileName = [](HWND, const SaveFileQuestion&) {
            return std::optional<std::string>();
        };
        options.openAddress = [](std::string_view) { return true; };
        options.startProgram = [](std::string_view) { return true; };
        options.trayAvailable = true;
        options.paths = ShellPaths{
            (folder_.Path() / "Konnexa.ini").string(), folder_.Path().string(), {}, {}, {}};
        seams_.endpoints->PushUdp(UdpEndpointSnapshot{});
        window_ = std::make_unique<MainWindow>(platform_, std::move(options));
        window_->Show(SW_SHOWNOACTIVATE);
        Settle();
    }

    ~WindowBench() {
        window_.reset();
        MSG message{};
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE) {
        }
    }

    WindowBench(const WindowBench&) = delete;
    WindowBench& operator=(const WindowBench&) = delete;

    // The time from the command to a window that has drawn the result and waits again.
    double Refresh(std::size_t connections) {
        seams_.endpoints->PushTcp(Snapshot(Connections(connections)));
        const auto start = Clock::now();
        SendMessageW(window_->Handle(), WM_COMMAND, MAKEWPARAM(ControlIdOf(CommandId::Refresh), 0),
                     0);
        Settle();
        const double elapsed = Milliseconds(start);
        const auto shown = static_cast<std::size_t>(
            SendMessageW(window_->View(ShellList::Connections).Handle(), LVM_GETITEMCOUNT, 0, 0));
        if (shown != connections) {
            std::fprintf(stderr, "the list shows %zu rows instead of %zu\n", shown, connections);
        }
        return elapsed;
    }

    void ShowConnectionPage() {
        seams_.endpoints->PushTcp(Snapshot(Connections(0)));
        SendMessageW(window_->Handle(), WM_COMMAND,
                     MAKEWPARAM(ControlIdOf(CommandId::Connections), 0), 0);
        Settle();
    }

private:
    // What the window's loop does until it waits: the messages, the paints, the update pass.
    void Settle() {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            if (message.message != WM_QUIT) {
                window_->DispatchOne(message);
            }
        }
        RedrawWindow(window_->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        window_->Shell().ACLUpdate();
    }

    ScratchFolder folder_;
    Platform platform_;
    testing::FakeSeams seams_;
    std::unique_ptr<MainWindow> window_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

void TimeWindowRefreshes(std::size_t baseRows, std::size_t changedRows, int rounds) {
    WindowBench bench;
    bench.ShowConnectionPage();
    bench.Refresh(baseRows);  // the first fill, which is not timed
    std::vector<double> unchanged;
    std::vector<double> added;
    std::vector<double> removed;
    for (int round = 0; round < rounds; ++round) {
        unchanged.push_back(bench.Refresh(baseRows));
        added.push_back(bench.Refresh(baseRows + changedRows));
        removed.push_back(bench.Refresh(baseRows));
        std::printf(
            "window refresh, round %d: unchanged %.1f ms, %zu rows added %.1f ms, %zu rows "
            "removed %.1f ms\n",
            round + 1, unchanged.back(), changedRows, added.back(), changedRows, removed.back());
        std::fflush(stdout);
    }
    const double base = Median(unchanged);
    std::printf(
        "window refresh of %zu connections (median of %d): unchanged %.1f ms; %zu rows "
        "added %.1f ms (%.2fx); %zu rows removed %.1f ms (%.2fx)\n",
        baseRows, rounds, base, changedRows, Median(added), Median(added) / base, changedRows,
        Median(removed), Median(removed) / base);
}

}  // namespace konnexa::bench

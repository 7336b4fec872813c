#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "fakes/fake_platform.h"
#include "fakes/fake_seams.h"
#include "platform/platform.h"
#include "shell/command_ids.h"

namespace konnexa {
class MainWindow;
}

namespace konnexa::bench {

// Milliseconds since a moment of the steady clock.
double MillisecondsSince(std::chrono::steady_clock::time_point since);

// A folder of the bench's own for the settings, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole main window on the screen over the fake seams, driven by its own messages.
class WindowBench {
public:
    WindowBench();
    ~WindowBench();

    WindowBench(const WindowBench&) = delete;
    WindowBench& operator=(const WindowBench&) = delete;

    // Shows the connection page (with an empty table) and waits until the window is idle.
    void ShowConnectionPage();
    // Runs a command as its menu item does, and waits until the window is idle.
    void Command(CommandId command);
    // Sets a command's check through the window's own command, as its menu item does.
    void SetChecked(CommandId command, bool on);
    // The time from the refresh command to a window that has drawn this table and waits again.
    double Refresh(TcpEndpointSnapshot table);
    // How many rows the connection list control shows.
    std::size_t ShownRows() const;
    // The connection page's filter field.
    HWND FilterField() const;
    // What the window's loop does until it waits: the messages, the paints, the update pass.
    void Settle();

private:
    ScratchFolder folder_;
    Platform platform_;
    testing::FakeSeams seams_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace konnexa::bench

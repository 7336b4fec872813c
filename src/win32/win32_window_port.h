/*
 * Declares the adapter through which the shell drives MainWindow. Win32WindowPort implements each
 * WindowPort request on a window that it refers to but does not own, so that window must outlive
 * it. The three timer ids tell apart the WM_TIMER messages that come from the refresh, sample and
 * fade timers.
 */
#pragma once

#include <windows.h>

#include <cstdint>

#include "shell/window_port.h"

namespace konnexa {

class MainWindow;

// The shell's view of the native main window.
class Win32WindowPort : public WindowPort {
public:
    // The identifier of the refresh timer (WM_TIMER).
    static constexpr UINT_PTR kRefreshTimerId = 1;
    // The identifier of the throughput graph's sampling timer.
    static constexpr UINT_PTR kSampleTimerId = 2;
    // The identifier of the change marks' fade timer.
    static constexpr UINT_PTR kFadeTimerId = 3;

    // Only a reference is kept; the port must not be used once the window it was made with is
    // gone.
    explicit Win32WindowPort(MainWindow& window) : window_(window) {}

    int VisiblePage() const override;
    void ShowPage(int page) override;
    void SetStatusPanel(int panel, std::string_view text) override;
    std::string StatusPanel(int panel) const override;
    void ProcessPendingEvents() override;
    void SetTimerInterval(std::uint32_t milliseconds) override;
    void StartTimer() override;
    void StopTimer() override;
    void ShowError(std::string_view message) override;
    int AskMessage(std::string_view text, MessageKind kind, MessageButtons buttons) override;
    std::optional<std::string> AskSaveFileName(const SaveFileQuestion& question) override;
    bool ShowAboutBox(const AboutBoxTexts& texts) override;
    void ShowShortcutList(const std::vector<ShortcutRow>& rows) override;
    void HideWindow() override;
    void RestoreWindow() override;
    void RaiseWindow() override;
    void ShowTrayIcon(bool shown) override;
    bool OpenAddress(std::string_view address) override;
    bool StartProgram(std::string_view program) override;
    void EndProgram() override;
    void CommandChanged(CommandId id) override;
    void ShowStatusBar(bool shown) override;
    void MinimizeWindow() override;
    bool TrayAvailable() const override;
    std::optional<std::size_t> SelectedConnectionRow() override;
    void SortMarksChanged() override;
    void ShowTrackBar(int position, std::string_view text) override;
    void ShowLogFileNameText(std::string_view text) override;
    void FocusConnectionFilter() override;
    void StartSampleTimer(std::uint32_t milliseconds) override;
    void StopSampleTimer() override;
    void ThroughputChanged() override;
    void UsagePageChanged() override;
    void SetTrayToolTip(std::string_view text) override;
    void ConnectionListRefreshed() override;
    void ConnectionFilterChanged() override;
    void ConnectionGroupingChanged() override;
    void ConnectionColumnsChanged() override;
    void ConnectionBackgroundsChanged() override;
    void StartFadeTimer(std::uint32_t milliseconds) override;
    void StopFadeTimer() override;

private:
    MainWindow& window_;
    // The refresh period in milliseconds, used by StartTimer until the shell sets another; 5000
    // means one refresh every five seconds.
    std::uint32_t interval_ = 5000;
    // True only after a successful SetTimer for the refresh timer and until StopTimer runs;
    // SetTimerInterval restarts the timer only while this is set.
    bool timerRunning_ = false;
};

}  // namespace konnexa

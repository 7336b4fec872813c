/*
 * Declares the shell's window port for the Qt main form. The port holds only a reference to the
 * form and forwards every request to it, so the form must outlive the port.
 */
#pragma once

#include "shell/window_port.h"

namespace konnexa {

// A declaration is enough here because the port only stores a reference.
class TMainForm;

// The shell's window port over the Qt main window: each request becomes the widget call that
// does it, nothing more.
class QtWindowPort : public WindowPort {
public:
    explicit QtWindowPort(TMainForm& form) : form_(form) {}

    // The page control's current tab index, which is -1 when it has no tabs.
    int VisiblePage() const override;
    void ShowPage(int page) override;
    void SetStatusPanel(int panel, std::string_view text) override;
    // Empty when the panel number is out of range or the panel has no label.
    std::string StatusPanel(int panel) const override;
    void ProcessPendingEvents() override;
    void SetTimerInterval(std::uint32_t milliseconds) override;
    void StartTimer() override;
    void StopTimer() override;
    void ShowError(std::string_view message) override;
    int AskMessage(std::string_view text, MessageKind kind, MessageButtons buttons) override;
    // Empty when no file was chosen.
    std::optional<std::string> AskSaveFileName(const SaveFileQuestion& question) override;
    // True only if the documentation button closed the box.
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
    // Empty at least while the connection page does not exist.
    std::optional<std::size_t> SelectedConnectionRow() override;
    void SortMarksChanged() override;
    void ConnectionListRefreshed() override;
    void ShowTrackBar(int position, std::string_view text) override;
    void ShowLogFileNameText(std::string_view text) override;
    void FocusConnectionFilter() override;
    void StartSampleTimer(std::uint32_t milliseconds) override;
    void StopSampleTimer() override;
    void ThroughputChanged() override;
    void SetTrayToolTip(std::string_view text) override;
    void ConnectionFilterChanged() override;
    void ConnectionGroupingChanged() override;
    void ConnectionColumnsChanged() override;
    void ConnectionBackgroundsChanged() override;
    void StartFadeTimer(std::uint32_t milliseconds) override;
    void StopFadeTimer() override;
    void UsagePageChanged() override;

private:
    // Not owned; it is set once in the constructor.
    TMainForm& form_;
};

}  // namespace konnexa

/*
 * Stands in for the window behind WindowPort, so that shell tests run without a screen. Each
 * override keeps what it was given in a public field, and most also append a text entry to the
 * journal through Note. Tests set the script fields before they act (answers, saveAnswer, the
 * outcome flags, whilePending, whileErrorShown) and then read the fields and the order of the
 * journal's entries. Throughput, usage page and tray tooltip updates change fields only and never
 * show up in the journal.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/window_port.h"

namespace konnexa::testing {

// A window without a screen: it keeps what the shell set, answers dialogs from a script and
// writes every call into a journal, so that tests can check the order of the steps.
class FakeWindowPort : public WindowPort {
public:
    int VisiblePage() const override { return page; }
    void ShowPage(int newPage) override {
        page = newPage;
        Note("ShowPage " + std::to_string(newPage));
    }
    void SetStatusPanel(int panel, std::string_view text) override {
        // An index outside the panels is not stored but is still journaled, and StatusPanel
        // answers such an index with an empty string.
        if (panel >= 0 && panel < kStatusPanelCount) {
            panels[static_cast<std::size_t>(panel)] = std::string(text);
        }
        Note("SetStatusPanel " + std::to_string(panel) + " " + std::string(text));
    }
    std::string StatusPanel(int panel) const override {
        return panel >= 0 && panel < kStatusPanelCount ? panels[static_cast<std::size_t>(panel)]
                                                       : std::string();
    }
    void ProcessPendingEvents() override {
        Note("ProcessPendingEvents");
        if (whilePending) {
            // The callback is moved out and the member is set to null before it runs. So it runs
            // once, even if it calls ProcessPendingEvents again, and it may set a new callback for
            // the next round.
            auto pending = std::move(whilePending);
            whilePending = nullptr;
            pending();
        }
    }

    void SetTimerInterval(std::uint32_t milliseconds) override {
        timerInterval = milliseconds;
        Note("SetTimerInterval " + std::to_string(milliseconds));
    }
    void StartTimer() override {
        timerRunning = true;
        Note("StartTimer");
    }
    void StopTimer() override {
        timerRunning = false;
        Note("StopTimer");
    }

    void ShowError(std::string_view message) override {
        errors.emplace_back(message);
        Note("ShowError " + std::string(message));
        // Unlike whilePending, this callback is kept and runs for every error. It runs after the
        // journal entry, so its own calls come after "ShowError".
        if (whileErrorShown) {
            whileErrorShown();
        }
    }
    int AskMessage(std::string_view text, MessageKind, MessageButtons) override {
        messages.emplace_back(text);
        Note("AskMessage " + std::string(text));
        // Once the scripted answers run out, every further question is answered with Cancel.
        if (answers.empty()) {
            return ResultCancel;
        }
        // Answers are used in the order they were queued, one per question.
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> AskSaveFileName(const SaveFileQuestion& question) override {
        saveQuestions.push_back(question);
        Note("AskSaveFileName");
        // While saveAnswer is unset the dialog reads as dismissed.
        return saveAnswer;
    }

    bool ShowAboutBox(const AboutBoxTexts& texts) override {
        aboutBoxes.push_back(texts);
        Note("ShowAboutBox");
        return aboutAnswer;
    }
    void ShowShortcutList(const std::vector<ShortcutRow>& rows) override {
        shortcutLists.push_back(rows);
        Note("ShowShortcutList");
    }

    void HideWindow() override {
        windowVisible = false;
        Note("HideWindow");
    }
    void RestoreWindow() override {
        windowVisible = true;
        Note("RestoreWindow");
    }
    void RaiseWindow() override { Note("RaiseWindow"); }
    void ShowTrayIcon(bool shown) override {
        trayIconShown = shown;
        Note(shown ? "ShowTrayIcon" : "HideTrayIcon");
    }

    bool OpenAddress(std::string_view address) override {
        opened.emplace_back(address);
        Note("OpenAddress " + std::string(address));
        return openSucceeds;
    }
    bool StartProgram(std::string_view program) override {
        started.emplace_back(program);
        Note("StartProgram " + std::string(program));
        return startSucceeds;
    }
    void EndProgram() override {
        ended = true;
        Note("EndProgram");
    }

    void CommandChanged(CommandId id) override {
        changedCommands.push_back(id);
        Note("CommandChanged " + std::to_string(static_cast<int>(id)));
    }
    void ShowStatusBar(bool shown) override {
        statusBarShown = shown;
        Note(shown ? "ShowStatusBar" : "HideStatusBar");
    }
    void MinimizeWindow() override {
        minimized = true;
        Note("MinimizeWindow");
    }
    bool TrayAvailable() const override { return trayAvailable; }
    std::optional<std::size_t> SelectedConnectionRow() override { return selectedRow; }
    void SortMarksChanged() override { Note("SortMarksChanged"); }
    void ShowTrackBar(int position, std::string_view text) override {
        trackBarPosition = position;
        trackBarText = std::string(text);
        Note("ShowTrackBar " + std::to_string(position) + " " + std::string(text));
    }
    void ShowLogFileNameText(std::string_view text) override {
        logFileNameText = std::string(text);
        Note("ShowLogFileNameText " + std::string(text));
    }
    void FocusConnectionFilter() override { Note("FocusConnectionFilter"); }
    void StartSampleTimer(std::uint32_t milliseconds) override {
        samplePeriod = milliseconds;
        Note("StartSampleTimer " + std::to_string(milliseconds));
    }
    void StopSampleTimer() override {
        samplePeriod = 0;
        Note("StopSampleTimer");
    }
    // Only counted, not journaled, so tests that count journal entries never see these calls.
    void ThroughputChanged() override { ++throughputChanges; }
    void UsagePageChanged() override { ++usagePageChanges; }
    void SetTrayToolTip(std::string_view text) override { trayToolTip = std::string(text); }
    void ConnectionListRefreshed() override { Note("ConnectionListRefreshed"); }
    void ConnectionFilterChanged() override { Note("ConnectionFilterChanged"); }
    void ConnectionGroupingChanged() override { Note("ConnectionGroupingChanged"); }
    void ConnectionColumnsChanged() override { Note("ConnectionColumnsChanged"); }
    void ConnectionBackgroundsChanged() override { Note("ConnectionBackgroundsChanged"); }
    // The journal entry leaves out the interval, so tests read the interval from
    // fadeTimerInterval.
    void StartFadeTimer(std::uint32_t milliseconds) override {
        fadeTimerInterval = milliseconds;
        Note("StartFadeTimer");
    }
    void StopFadeTimer() override {
        fadeTimerInterval = 0;
        Note("StopFadeTimer");
    }

    // What the window shows and holds.
    int page = 0;
    // Indexed by panel number. Only indices from 0 below kStatusPanelCount are ever written.
    std::string panels[kStatusPanelCount];
    std::uint32_t timerInterval = 0;
    bool timerRunning = false;
    // The fade timer's interval while it runs; 0 while it is stopped.
    std::uint32_t fadeTimerInterval = 0;
    bool windowVisible = true;
    bool trayIconShown = false;
    bool ended = false;
    bool statusBarShown = true;
    bool minimized = false;
    // A start value of 1 lets a test tell whether ShowTrackBar was called with 0.
    int trackBarPosition = 1;
    std::string trackBarText;
    std::string logFileNameText;
    std::vector<CommandId> changedCommands;
    std::uint32_t samplePeriod = 0;  // 0: the sampling timer is stopped
    int throughputChanges = 0;
    std::string trayToolTip;

    // What was asked of it.
    std::vector<std::string> errors;
    int usagePageChanges = 0;
    std::vector<std::string> messages;
    std::vector<SaveFileQuestion> saveQuestions;
    std::vector<std::string> opened;
    std::vector<std::string> started;
    std::vector<AboutBoxTexts> aboutBoxes;
    std::vector<std::vector<ShortcutRow>> shortcutLists;
    // One entry per call in call order: the call's name, followed by its arguments for the calls
    // that take any. Tests clear it to look at one stretch of steps.
    std::vector<std::string> journal;

    // Its script: the answers of message dialogs in turn (Cancel once they have run out), the
    // save dialog's answer, the outcome of opening and starting, and what happens while the
    // pending events are let through or while an error display is open.
    std::deque<int> answers;
    std::optional<std::string> saveAnswer;
    bool openSucceeds = true;
    bool startSucceeds = true;
    // Whether the about box ends with its documentation button.
    bool aboutAnswer = false;
    bool trayAvailable = true;
    std::optional<std::size_t> selectedRow;
    // Runs once, at the next ProcessPendingEvents, then is cleared.
    std::function<void()> whilePending;
    std::function<void()> whileErrorShown;

private:
    // Every journaled call goes through here, so the journal order is the order in which the shell
    // made the calls.
    void Note(std::string entry) { journal.push_back(std::move(entry)); }
};

}  // namespace konnexa::testing

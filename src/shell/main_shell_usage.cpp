// The usage per program: its counting, its keeping and the page "Verbrauch".
#include <stdexcept>

#include "monitor/connection_monitor.h"
#include "platform/platform.h"
#include "shell/connection_view.h"
#include "shell/main_shell.h"
#include "shell/usage_page.h"
#include "shell/window_usage.h"
#include "texts/usage.h"

namespace konnexa {

void MainShell::SampleTimerFired() {
    // The usage is counted on whatever page is shown, also in the notification area.
    if (usage_) {
        TellUsage(usage_->SampleTick(WallTime()));
    }
    sampler_.TimerFired();
}

void MainShell::StartUsage() {
    usage_ =
        std::make_unique<WindowUsage>(*monitor_, platform_, paths_.usageDatabase, usageKeepDays_);
    platform_.endpoints->SetTrafficWanted(TrafficWanted());
    // The groups' sums are the counted ones, which never fall when a connection closes.
    connectionPage_->Lines().SetTrafficSource(
        [this](std::string_view process) -> std::optional<GroupTraffic> {
            if (!usage_) {
                return std::nullopt;
            }
            return usage_->TrafficOfGroup(process);
        });
}

bool MainShell::TrafficWanted() const {
    return usage_ != nullptr || connectionPage_->TrafficShown();
}

std::chrono::system_clock::time_point MainShell::WallTime() const {
    return wallClock ? wallClock() : std::chrono::system_clock::now();
}

void MainShell::TellUsage(const std::optional<std::string>& message) {
    if (message) {
        cycle_.ShowFailure(std::runtime_error(*message));
    }
}

void MainShell::RefreshUsagePage() {
    if (!usage_) {
        return;
    }
    usagePage_->Update(usage_->PageFacts(std::chrono::system_clock::to_time_t(WallTime())));
    port_.UsagePageChanged();
}

void MainShell::UsageHeaderClicked(UsageColumn column) {
    usagePage_->HeaderClicked(column);
    port_.UsagePageChanged();
}

void MainShell::UsageProgramChosen(std::optional<std::string> program) {
    usagePage_->ChooseProgram(std::move(program));
    port_.UsagePageChanged();
}

}  // namespace konnexa

// Creation and destruction of the window with the settings read and written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "monitor/connection_monitor.h"
#include "platform/file_status.h"
#include "platform/platform.h"
#include "shell/connection_view.h"
#include "shell/log_file_names.h"
#include "shell/main_shell.h"
#include "shell/throughput_graph_settings.h"
#include "shell/usage_settings.h"
#include "shell/window_settings.h"
#include "shell/window_usage.h"
#include "support/ini_file.h"
#include "support/text_fields.h"
#include "support/version.h"
#include "texts/system_messages.h"
#include "texts/window.h"

namespace konnexa {

namespace {

constexpr std::uint32_t kShortestInterval = 500;
constexpr std::size_t kMaxHostNameLength = 255;

void MakeFolderOf(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(Utf8Path(path).parent_path(), ignored);
}

// The settings file's content; nothing, with a message on standard error, when it is there
// but cannot be read.
std::optional<IniFile> LoadSettingsFile(const std::string& path) {
    std::error_code error;
    std::optional<IniFile> file = IniFile::Load(Utf8Path(path), &error);
    if (!file) {
        std::fputs(texts::SettingsUnreadable(path, error.message()).c_str(), stderr);
    }
    return file;
}

}  // namespace

StartPlacement MainShell::FormCreate(const StartFacts& facts) {
    StartPlacement placement;
    cycle_.Idle = false;
    cycle_.RefreshCount = 0;
    monitor_->NewRowCounter = 0;

    if (!platform_.host->StartSocketLayer()) {
        placement.showMainForm = false;
        placement.warning = std::string(texts::kSocketLayerFailed);
    }

    LoadSettings(facts, placement);
    StartUsage();

    std::string hostName = platform_.host->HostName();
    if (hostName.size() > kMaxHostNameLength) {
        hostName.resize(kMaxHostNameLength);
    }
    monitor_->LocalHostName = std::move(hostName);

    caption_ = std::string(texts::kDesignedCaption);
    if (const std::size_t mark = caption_.find("[x]"); mark != std::string::npos) {
        caption_.replace(mark, 3, VersionText(2));
    }
    placement.caption = caption_;

    platform_.host->EnablePrivilege("SeDebugPrivilege", true);

    // A window that starts on the options page prepares it as a visit does, so that the
    // interval the bar shows is the one the timer runs with.
    if (port_.VisiblePage() == PageOptions) {
        PrepareOptionsPage();
    }

    if (placement.showMainForm) {
        sampler_.Start();
    }
    cycle_.Idle = true;
    return placement;
}

void MainShell::LoadSettings(const StartFacts& facts, StartPlacement& placement) {
    const std::string& path = paths_.settingsFile;
    std::optional<IniFile> file;
    if (path.empty()) {
        std::fputs(std::string(texts::kNoUserFolder).c_str(), stderr);
    } else {
        MakeFolderOf(path);
        file = LoadSettingsFile(path);
    }
    // A file that cannot be read gives the defaults; it is not written over at exit.
    const MainFormSettings s = ReadMainFormSettings(file ? *file : IniFile());
    const ConnectionViewSettings view = ReadConnectionViewSettings(file ? *file : IniFile());
    connectionPage_->ApplySettings(view);
    commands_.SetChecked(CommandId::HighlightChanges, view.highlightChanges);
    commands_.SetChecked(CommandId::TrafficColumns, view.showTraffic);
    commands_.SetChecked(CommandId::ShowIpv6, view.showIpv6);
    commands_.SetChecked(CommandId::GroupByProcess, view.groupByProcess);
    ShowIpv6Counters();
    // The graph finds the chosen adapter in its first reading.
    sampler_.SetWantedAdapter(ReadThroughputGraphSettings(file ? *file : IniFile()).adapter);
    usageKeepDays_ = ReadUsageSettings(file ? *file : IniFile()).keepDays;
    platform_.endpoints->SetTrafficWanted(TrafficWanted());

    if (!facts.placesWindows) {
        // Kept as the file has it, be it on a screen or not: another session may place it.
        keptPlace_ = {ReadIntField(s.bounds, 0, facts.designedBounds.left),
                      ReadIntField(s.bounds, 1, facts.designedBounds.top)};
    }
    if (!s.bounds.empty()) {
        if (ReadIntField(s.bounds, 4, 0) == 2) {
            placement.maximized = true;
        } else {
            const WindowRect& designed = facts.designedBounds;
            const WindowRect stored{ReadIntField(s.bounds, 0, designed.left),
                                    ReadIntField(s.bounds, 1, designed.top),
                                    ReadIntField(s.bounds, 2, designed.width),
                                    ReadIntField(s.bounds, 3, designed.height)};
            // A hand-edited or outdated file must not leave the window larger than the screen
            // or out of reach.
            placement.bounds = StartBounds(stored, designed, facts.screenAreas);
        }
    }

    statusBarShown_ = s.showStatusBar;
    port_.ShowStatusBar(statusBarShown_);
    commands_.SetChecked(CommandId::TrayIcon, s.showTrayIcon);
    commands_.SetChecked(CommandId::ByName, s.showByName);
    commands_.SetChecked(CommandId::ShowUdp, s.showUdp);
    commands_.SetChecked(CommandId::AllEndpoints, s.showAllEndpoints);
    commands_.SetChecked(CommandId::AutoRefresh, s.autoRefresh);
    commands_.SetChecked(CommandId::Autosave, s.autoSave);
    commands_.SetChecked(CommandId::AutoHint, s.autoHint);
    commands_.SetChecked(CommandId::Append, s.appendFile);

    SetLogFileName(s.lastFile);

    if (!s.listViewColumns.empty() && !facts.columnWidths.empty()) {
        // The last column takes the remaining width and is never set.
        for (std::size_t column = 0; column + 1 < facts.columnWidths.size(); ++column) {
            const int designed = facts.columnWidths[column];
            placement.columnWidths.push_back(StartColumnWidth(
                ReadIntField(s.listViewColumns, static_cast<int>(column), designed), designed,
                facts.screenAreas));
        }
    }

    cycle_.CurrentPage = s.action;
    if (static_cast<std::uint32_t>(cycle_.CurrentPage) <= PageStatistics ||
        cycle_.CurrentPage == PageUsage) {
        port_.ShowPage(cycle_.CurrentPage);
    }

    cycle_.SetTimerInterval(std::max(s.interval, kShortestInterval));
}

void MainShell::FormDestroy(const EndFacts& facts) {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    port_.StopSampleTimer();
    if (usage_) {
        // What was counted since the last minute goes into the database now; the window is
        // going, so a failure goes where the settings' failures go.
        if (const std::optional<std::string> message = usage_->Finish(WallTime())) {
            std::fputs((*message + "\n").c_str(), stderr);
        }
        usage_.reset();
    }
    try {
        SaveSettings(facts);
    } catch (const std::exception&) {
        // Settings that cannot be written are lost; the program still ends cleanly.
    }
    platform_.host->StopSocketLayer();
}

void MainShell::SessionEnding(const EndFacts& facts) {
    Execute(CommandId::Terminate);
    FormDestroy(facts);
}

void MainShell::SaveSettings(const EndFacts& facts) {
    const std::string& path = paths_.settingsFile;
    if (path.empty()) {
        return;
    }
    MakeFolderOf(path);
    // A file the user made read-only stays as it is.
    if (IsReadOnlyFile(path)) {
        std::fputs(texts::SettingsReadOnly(path).c_str(), stderr);
        return;
    }
    // The user's other sections are kept only if the file can be read now.
    std::optional<IniFile> file = LoadSettingsFile(path);
    if (!file) {
        return;
    }

    MainFormSettings s;
    const auto [left, top] =
        keptPlace_.value_or(std::make_pair(facts.bounds.left, facts.bounds.top));
    s.bounds = FormatBounds(left, top, facts.bounds.width, facts.bounds.height, facts.windowState);
    s.showStatusBar = statusBarShown_;
    s.showTrayIcon = TrayOption();
    s.showByName = commands_.Checked(CommandId::ByName);
    s.showUdp = commands_.Checked(CommandId::ShowUdp);
    s.showAllEndpoints = commands_.Checked(CommandId::AllEndpoints);
    s.autoRefresh = commands_.Checked(CommandId::AutoRefresh);
    s.autoSave = commands_.Checked(CommandId::Autosave);
    s.autoHint = AutoHint();
    s.appendFile = commands_.Checked(CommandId::Append);
    s.action = cycle_.CurrentPage;
    s.interval = cycle_.TimerInterval();
    s.lastFile = LogFileName();
    for (const int width : facts.columnWidths) {
        s.listViewColumns += std::to_string(width) + ';';
    }
    // Before the window's section, which stays the file's last.
    WriteThroughputGraphSettings(*file, ThroughputGraphSettings{sampler_.WantedAdapter()});
    WriteUsageSettings(*file, UsageSettings{usageKeepDays_});
    ConnectionViewSettings view = connectionPage_->Settings();
    view.showIpv6 = commands_.Checked(CommandId::ShowIpv6);
    WriteConnectionViewSettings(*file, view);
    WriteMainFormSettings(*file, s);
    // A file that cannot be written keeps its old content.
    if (const std::error_code error = file->Save(Utf8Path(path))) {
        std::fputs(texts::SettingsUnwritable(path, error.message()).c_str(), stderr);
    }
}

}  // namespace konnexa

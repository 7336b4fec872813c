#include "shell/log_commands.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "log/connection_log.h"
#include "monitor/report_list.h"
#include "platform/platform_error.h"
#include "shell/command_table.h"
#include "shell/log_file_names.h"
#include "shell/refresh_cycle.h"
#include "shell/window_port.h"
#include "texts/dialogs.h"
#include "texts/window.h"

namespace konnexa {

namespace {

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(Utf8Path(path), error);
}

}  // namespace

LogCommands::LogCommands(WindowPort& port, RefreshCycle& cycle, CommandTable& commands,
                         const ReportList& connections, const std::string& documentsFolder)
    : port_(port),
      cycle_(cycle),
      commands_(commands),
      connections_(connections),
      documentsFolder_(documentsFolder) {}

void LogCommands::WriteConnectionLog(const std::string& fileName, bool append) {
    // The window does not report a log that could not be written.
    (void)konnexa::WriteConnectionLog(connections_, port_.StatusPanel(2), cycle_.CurrentPage,
                                      fileName, append, LocalLogDateTime(std::time(nullptr)));
}

void LogCommands::ShowSaveHint() {
    commands_.SetHint(CommandId::Save, std::string(texts::kSaveHintPrefix) + logFileName_);
}

void LogCommands::SetLogFileName(std::string fileName) {
    logFileName_ = std::move(fileName);
    ShowSaveHint();
}

void LogCommands::actSaveExecute() {
    if (!cycle_.Idle) {
        return;
    }
    if (logFileName_.empty()) {
        commands_.Execute(CommandId::SaveAs);
        return;
    }
    WriteConnectionLog(logFileName_, !commands_.Checked(CommandId::Append));
}

void LogCommands::actSaveAsExecute(bool written) {
    port_.ProcessPendingEvents();

    const std::string proposed = logFileName_;
    const std::string folder =
        proposed.empty() ? WithSeparator(documentsFolder_) : FolderPart(proposed);
    // A name without a folder leaves nothing to create; other folders that cannot be created
    // are left to the dialog.
    if (folder.empty()) {
        throw PlatformError(ENOENT, std::string(texts::kCannotCreateFolder));
    }
    if (!IsFolder(folder)) {
        std::error_code ignored;
        std::filesystem::create_directories(Utf8Path(folder), ignored);
    }

    const std::optional<std::string> chosen =
        port_.AskSaveFileName({std::string(texts::kSaveLogTitle),
                               std::string(texts::kSaveLogFilter), "txt", folder, proposed});
    if (!chosen) {
        return;
    }
    logFileName_ = *chosen;
    if (written) {
        // A save as always starts the chosen file anew.
        WriteConnectionLog(logFileName_, false);
    }
    ShowSaveHint();
}

void LogCommands::actAppendExecute() {
    commands_.SetChecked(CommandId::Append, !commands_.Checked(CommandId::Append));
}

void LogCommands::actAutosaveExecute() {
    commands_.SetChecked(CommandId::Autosave, !commands_.Checked(CommandId::Autosave));
}

void LogCommands::Button1Click() {
    actSaveAsExecute(false);
    port_.ShowLogFileNameText(logFileName_);
}

void LogCommands::LogFileNameEdited(std::string_view text) {
    // A typed name is taken as one chosen with "..." would be: a whole path into an existing
    // folder that does not name a folder itself. Anything else brings the name in use back,
    // so that the field never shows a name the log is not written to.
    const std::string trimmed = TrimBlanksAndControls(text);
    const std::string folder = FolderPart(trimmed);
    if (!folder.empty() && folder.size() < trimmed.size() && Utf8Path(trimmed).is_absolute() &&
        IsFolder(folder) && !IsFolder(trimmed)) {
        SetLogFileName(trimmed);
    }
    port_.ShowLogFileNameText(logFileName_);
}

}  // namespace konnexa

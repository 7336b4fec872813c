#pragma once

#include <string>
#include <string_view>

namespace konnexa {

class CommandTable;
class ReportList;
class RefreshCycle;
class WindowPort;

// The connection log's save commands and the options page's file name controls: which file the
// log goes to, and writing the connection list into it.
class LogCommands {
public:
    // Everything given must outlive the commands; documentsFolder is where the log is proposed
    // when no name is known yet.
    LogCommands(WindowPort& port, RefreshCycle& cycle, CommandTable& commands,
                const ReportList& connections, const std::string& documentsFolder);

    const std::string& LogFileName() const { return logFileName_; }
    // Sets the log file name as a choice in the save dialog does, with actSave's hint.
    void SetLogFileName(std::string fileName);

    // actSave: writes the connection list into the log file, asking for its name first.
    void actSaveExecute();
    // actSaveAs. With written set (the command was executed) the chosen file is written;
    // without it only the name is chosen.
    void actSaveAsExecute(bool written);
    // actAppend, actAutosave: the log options of the options page.
    void actAppendExecute();
    void actAutosaveExecute();
    // Button1Click: the "..." button beside the log file name.
    void Button1Click();
    // The log file name field was left with this text.
    void LogFileNameEdited(std::string_view text);

private:
    void ShowSaveHint();
    // Writes the connection list as one block into fileName; failures are not reported.
    void WriteConnectionLog(const std::string& fileName, bool append);

    WindowPort& port_;
    RefreshCycle& cycle_;
    CommandTable& commands_;
    const ReportList& connections_;
    const std::string& documentsFolder_;
    std::string logFileName_;
};

}  // namespace konnexa

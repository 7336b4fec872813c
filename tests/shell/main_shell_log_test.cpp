/*
 * Tests how the main shell writes the connection table to a log file, using a fake window port and
 * a temporary folder. The fixture queues one established TCP connection and an empty UDP snapshot,
 * creates the shell and refreshes the connection page, so every save has a table to write. Blocks
 * are counted by their title text. The tests drive Save, SaveAs, the Append and Autosave switches,
 * the name button, the timer and the name field. They read the results from the file system and
 * from what the port recorded: dialog questions, errors, the field text and the journal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "log/connection_log.h"
#include "platform/path_syntax.h"
#include "platform/platform_error.h"
#include "shell_harness.h"

namespace konnexa {
namespace {

using testing::CountOf;
using testing::Established;
using testing::ReadWholeFile;
using testing::ShellHarness;
using testing::Snapshot;

// The shell after one refresh of the connection page, whose hint titles every log block.
class MainShellLogTest : public ::testing::Test {
protected:
    // The snapshots are queued before Create so that the refresh at the end of the constructor
    // reads them. ByName is unchecked before that refresh produces the table the saves write.
    MainShellLogTest() {
        harness_.endpoints->PushTcp(Snapshot({Established(7, 5000)}));
        harness_.endpoints->PushUdp(UdpEndpointSnapshot{{}, false});
        harness_.Create();
        Shell().Commands().SetChecked(CommandId::ByName, false);
        EXPECT_TRUE(Shell().Execute(CommandId::Refresh));
    }

    MainShell& Shell() { return *harness_.shell; }
    testing::FakeWindowPort& Port() { return harness_.port; }
    std::string File(const std::string& name) const { return harness_.folder.File(name); }
    // How many blocks the log file holds.
    int Blocks(const std::string& fileName) const {
        // Counts occurrences of the title text that starts each block. A file saved twice in
        // append mode gives 2, and a file started anew gives 1.
        return CountOf(ReadWholeFile(fileName), "Verbindungs Tabelle ");
    }

    ShellHarness harness_;
};

TEST_F(MainShellLogTest, SaveAddsABlockOrStartsTheFileAnew) {
    const std::string log = File("log.txt");
    Shell().SetLogFileName(log);
    // The Save hint is the prefix, two spaces, then the full log name. The later tests compare
    // hints the same way.
    EXPECT_EQ(Shell().Commands().Info(CommandId::Save).hint, "Speichern  " + log);
    // With Append unchecked, the default here, a second save adds a block to the same file rather
    // than replacing it. A known name means no dialog is asked.
    EXPECT_TRUE(Shell().Execute(CommandId::Save));
    EXPECT_TRUE(Shell().Execute(CommandId::Save));
    EXPECT_EQ(Blocks(log), 2);
    EXPECT_NE(ReadWholeFile(log).find("HERGESTELLT"), std::string::npos);
    EXPECT_TRUE(Port().saveQuestions.empty());

    // "Datei immer neu erstellen": each save leaves one block.
    EXPECT_TRUE(Shell().Execute(CommandId::Append));
    EXPECT_TRUE(Shell().Commands().Checked(CommandId::Append));
    EXPECT_TRUE(Shell().Execute(CommandId::Save));
    EXPECT_EQ(Blocks(log), 1);
}

TEST_F(MainShellLogTest, WithoutANameSaveAsksForOneInTheDocumentsFolder) {
    const std::string chosen = File("Dokumente/erstes.txt");
    // The fake port answers the save dialog with this name. No log name is set beforehand, so Save
    // must ask.
    Port().saveAnswer = chosen;
    EXPECT_TRUE(Shell().Execute(CommandId::Save));
    ASSERT_EQ(Port().saveQuestions.size(), 1u);
    const SaveFileQuestion& question = Port().saveQuestions[0];
    EXPECT_EQ(question.title, "Dateiname für Protokoll angeben");
    EXPECT_EQ(question.filter, "Text Dokumente (*.txt)");
    EXPECT_EQ(question.defaultSuffix, "txt");
    // The proposed folder is the documents folder with a trailing native separator. No file name
    // is proposed when none is known.
    EXPECT_EQ(question.folder, File("Dokumente") + kNativePaths.separator);
    EXPECT_EQ(question.fileName, "");
    EXPECT_EQ(Shell().LogFileName(), chosen);
    EXPECT_EQ(Shell().Commands().Info(CommandId::Save).hint, "Speichern  " + chosen);
    // The name chosen in the dialog is taken and written at once, giving one block.
    EXPECT_EQ(Blocks(chosen), 1);
    // The dialog was asked after the window drew once.
    EXPECT_NE(std::find(Port().journal.begin(), Port().journal.end(), "ProcessPendingEvents"),
              Port().journal.end());
}

TEST_F(MainShellLogTest, SaveAsStartsTheChosenFileAnewInAFolderMadeForIt) {
    const std::string before = File("neu/vorher.txt");
    Shell().SetLogFileName(before);
    const std::string chosen = File("neu/gewählt.txt");
    {
        // The chosen file exists beforehand with text, so the check below shows SaveAs replaced it
        // rather than appending.
        std::filesystem::create_directories(File("neu"));
        std::ofstream(testing::Utf8PathOf(chosen)) << "alt\r\n";
    }
    Port().saveAnswer = chosen;
    EXPECT_TRUE(Shell().Execute(CommandId::SaveAs));
    ASSERT_EQ(Port().saveQuestions.size(), 1u);
    // The dialog starts in the folder of the current name and proposes that full name as the file
    // name.
    EXPECT_EQ(Port().saveQuestions[0].folder, File("neu/"));
    EXPECT_EQ(Port().saveQuestions[0].fileName, before);
    EXPECT_EQ(Shell().LogFileName(), chosen);
    const std::string content = ReadWholeFile(chosen);
    EXPECT_EQ(content.find("alt"), std::string::npos);
    EXPECT_EQ(CountOf(content, "Verbindungs Tabelle "), 1);

    // The proposed name's folder is made when it is missing.
    Shell().SetLogFileName(File("fehlt/noch/log.txt"));
    // An empty answer cancels the dialog, yet the proposed name's folder is made before asking.
    Port().saveAnswer = std::nullopt;
    EXPECT_TRUE(Shell().Execute(CommandId::SaveAs));
    EXPECT_TRUE(std::filesystem::is_directory(File("fehlt/noch")));
}

TEST_F(MainShellLogTest, SaveAsReplacesAnExistingFileWhateverTheAppendOption) {
    const std::string chosen = File("ersetzt.txt");
    Shell().SetLogFileName(chosen);
    EXPECT_TRUE(Shell().Execute(CommandId::Save));
    EXPECT_TRUE(Shell().Execute(CommandId::Save));
    // Two appended blocks before SaveAs make the later count of 1 show a replacement, not an
    // append.
    ASSERT_EQ(Blocks(chosen), 2);
    ASSERT_FALSE(Shell().Commands().Checked(CommandId::Append));
    Port().saveAnswer = chosen;
    // Choosing the same name as the current log still starts the file anew.
    EXPECT_TRUE(Shell().Execute(CommandId::SaveAs));
    EXPECT_EQ(Blocks(chosen), 1);
}

TEST_F(MainShellLogTest, AFolderThatCannotBeMadeStillOpensTheDialog) {
    // A plain file named datei sits where a folder of the proposed name would have to be, so that
    // folder cannot be made.
    std::ofstream(testing::Utf8PathOf(File("datei"))) << "x";
    Shell().SetLogFileName(File("datei/unter/log.txt"));
    EXPECT_TRUE(Shell().Execute(CommandId::SaveAs));
    EXPECT_EQ(Port().saveQuestions.size(), 1u);
    // The failed folder is not reported as an error; the dialog opens regardless.
    EXPECT_TRUE(Port().errors.empty());
}

TEST_F(MainShellLogTest, TheTitleLineCarriesTheLogToolsDateWhateverTheLocale) {
    const std::string log = File("titel.txt");
    Shell().SetLogFileName(log);
    // The time is taken before and after the save, so the title can be matched against every
    // second in between. A save that crosses a second boundary still matches one of them.
    const std::time_t before = std::time(nullptr);
    EXPECT_TRUE(Shell().Execute(CommandId::Save));
    const std::time_t after = std::time(nullptr);
    const std::string content = ReadWholeFile(log);
    // The title is the first line including its newline. The line ends in CR LF, so the carriage
    // return sits before that newline.
    const std::string title = content.substr(0, content.find('\n') + 1);
    bool matched = false;
    // Each second in the range is formatted with the log's own date function. For example, before
    // 100 and after 101 tries both 100 and 101.
    for (std::time_t moment = before; moment <= after; ++moment) {
        matched = matched || title == "Verbindungs Tabelle " + LocalLogDateTime(moment) + "\r\n";
    }
    EXPECT_TRUE(matched) << title;
}

TEST_F(MainShellLogTest, ACancelledSaveAsChangesNothing) {
    const std::string before = File("vorher.txt");
    Shell().SetLogFileName(before);
    Port().saveAnswer = std::nullopt;
    // An empty answer cancels the dialog: name, hint and file system stay as they were, and the
    // old name's file is not created.
    EXPECT_TRUE(Shell().Execute(CommandId::SaveAs));
    EXPECT_EQ(Port().saveQuestions.size(), 1u);
    EXPECT_EQ(Shell().LogFileName(), before);
    EXPECT_EQ(Shell().Commands().Info(CommandId::Save).hint, "Speichern  " + before);
    EXPECT_FALSE(std::filesystem::exists(before));
}

TEST_F(MainShellLogTest, ANameWithoutAFolderStopsBeforeTheDialog) {
    // A bare name has no folder, so SaveAs fails with a PlatformError before asking anything.
    Shell().SetLogFileName("protokoll.txt");
    const std::string hint = Shell().Commands().Info(CommandId::Save).hint;
    try {
        Shell().Execute(CommandId::SaveAs);
        // Reached only if Execute returns instead of throwing.
        FAIL() << "no failure";
    } catch (const PlatformError& failure) {
        EXPECT_STREQ(failure.what(), "Verzeichnis kann nicht erstellt werden");
    }
    // The name button goes through the same folder step and throws the same kind of error.
    EXPECT_THROW(Shell().Button1Click(), PlatformError);
    EXPECT_TRUE(Port().saveQuestions.empty());
    EXPECT_EQ(Shell().LogFileName(), "protokoll.txt");
    EXPECT_EQ(Shell().Commands().Info(CommandId::Save).hint, hint);
}

TEST_F(MainShellLogTest, TheButtonOnlyChoosesTheName) {
    const std::string chosen = File("knopf.txt");
    Port().saveAnswer = chosen;
    // The button asks the dialog and takes the answer as both name and field text, but writes no
    // file.
    Shell().Button1Click();
    EXPECT_EQ(Shell().LogFileName(), chosen);
    EXPECT_EQ(Port().logFileNameText, chosen);
    EXPECT_FALSE(std::filesystem::exists(chosen));
}

TEST_F(MainShellLogTest, TheLogIsWrittenOnlyAfterARefreshOfTheConnectionPage) {
    const std::string log = File("log.txt");
    Shell().SetLogFileName(log);
    // Arp refreshes another page, so the last refresh is no longer the connection page's, even
    // though the fixture refreshed that page. The save below then writes nothing, although the
    // connection page is shown and a name is set.
    EXPECT_TRUE(Shell().Execute(CommandId::Arp));
    Port().page = PageConnections;  // the save commands are the connection page's
    EXPECT_TRUE(Shell().Execute(CommandId::Save));
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(MainShellLogTest, AutosaveSavesAfterEachTimedRefreshWhenANameIsKnown) {
    const std::string log = File("auto.txt");
    // Autosave is off and no name is set, so the timer writes nothing.
    Shell().TimerFired();
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_TRUE(Shell().Execute(CommandId::Autosave));
    EXPECT_TRUE(Shell().Commands().Checked(CommandId::Autosave));
    Shell().TimerFired();  // no name: no dialog either
    EXPECT_TRUE(Port().saveQuestions.empty());
    Shell().SetLogFileName(log);
    // With Autosave on and a name known, each timed refresh appends one block: two fires give two
    // blocks.
    Shell().TimerFired();
    Shell().TimerFired();
    EXPECT_EQ(Blocks(log), 2);
    // Executing Autosave again unchecks it, so the next fire leaves the count at 2.
    EXPECT_TRUE(Shell().Execute(CommandId::Autosave));
    Shell().TimerFired();
    EXPECT_EQ(Blocks(log), 2);
}

TEST_F(MainShellLogTest, SaveWhileARefreshRunsDoesNothing) {
    const std::string log = File("log.txt");
    Shell().SetLogFileName(log);
    // whilePending runs while the refresh is still processing pending events. The Save issued here
    // therefore meets a refresh in progress and writes nothing.
    Port().whilePending = [&] { Shell().Execute(CommandId::Save); };
    EXPECT_TRUE(Shell().Execute(CommandId::Refresh));
    EXPECT_FALSE(std::filesystem::exists(log));
}

// A name typed into the field and left is the log's name from then on, when it is a file in an
// existing folder; anything else shows the name in use again.
TEST_F(MainShellLogTest, ANameTypedIntoTheFieldIsUsedWhenItsFolderExists) {
    std::filesystem::create_directories(File("da/innen"));
    const std::string first = File("erster.log");
    Shell().SetLogFileName(first);
    // Each step gives a typed text and the log name expected afterwards. A text that is refused is
    // answered by the name still in use, which is da/log.txt after the first step.
    const struct {
        std::string typed;
        std::string used;
    } steps[] = {
        {" \t" + File("da/log.txt") + "  \r\n", File("da/log.txt")},
        {File("da/"), File("da/log.txt")},
        {File("da/innen"), File("da/log.txt")},
        {File("fehlt/log.txt"), File("da/log.txt")},
        {"log.txt", File("da/log.txt")},
        {"da/zweiter.log", File("da/log.txt")},
        {"   ", File("da/log.txt")},
        {first, first},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        // The field is set to another text before each step. The check then shows that the shell
        // writes the name back in every case, accepted or not.
        Port().logFileNameText = "unverändert";
        // Leading and trailing blanks, tabs and line ends are trimmed, as the first step shows. A
        // bare folder, an existing folder, a missing folder, a bare or relative name, and blanks
        // all keep the previous name.
        Shell().LogFileNameEdited(step.typed);
        EXPECT_EQ(Port().logFileNameText, step.used);
        EXPECT_EQ(Shell().LogFileName(), step.used);
        EXPECT_EQ(Shell().Commands().Info(CommandId::Save).hint, "Speichern  " + step.used);
    }

    // The next save writes to the typed name.
    Shell().LogFileNameEdited(File("da/innen/getippt.log"));
    EXPECT_TRUE(Shell().Execute(CommandId::Save));
    EXPECT_TRUE(std::filesystem::is_regular_file(File("da/innen/getippt.log")));
}

}  // namespace
}  // namespace konnexa

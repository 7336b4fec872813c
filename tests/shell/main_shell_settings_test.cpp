/*
 * Tests how the main shell reads its settings file at start and writes it at the end, through a
 * harness that creates and destroys the shell around a temporary settings path. Create reads the
 * file and fills the start placement, command checks, timer interval and current page. Destroy
 * passes the window's final bounds, state and column widths, which the shell writes back into the
 * MainForm section. Foreign sections are kept, values out of range or unreadable are replaced or
 * limited, and a read-only or unusable file is left untouched. The tests also check the host's
 * start and stop calls and the end of the session.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "monitor/connection_monitor.h"
#include "shell_harness.h"
#include "support/ini_file.h"
#include "support/version.h"

namespace konnexa {
namespace {

using testing::ShellHarness;
using testing::Utf8PathOf;

class MainShellSettingsTest : public ::testing::Test {
protected:
    void WriteSettings(const std::string& content) {
        // Creates the settings folder first, so a test can put a file in place before Create.
        // Binary mode keeps the given line ends exactly as written.
        std::filesystem::create_directories(Utf8PathOf(harness_.SettingsFile()).parent_path());
        std::ofstream(Utf8PathOf(harness_.SettingsFile()), std::ios::binary) << content;
    }
    IniFile ReadSettings() const {
        // A failed load is reported as a test failure but still yields an empty IniFile, so the
        // calling test can go on.
        std::optional<IniFile> file = IniFile::Load(Utf8PathOf(harness_.SettingsFile()));
        EXPECT_TRUE(file);
        return file ? *file : IniFile();
    }

    ShellHarness harness_;
};

TEST_F(MainShellSettingsTest, AFirstStartTakesTheDefaultsAndWritesThemAtTheEnd) {
    // No settings file exists, so every value checked below is a default.
    MainShell& shell = harness_.Create();
    const StartPlacement& placement = harness_.placement;
    EXPECT_TRUE(placement.showMainForm);
    EXPECT_FALSE(placement.maximized);
    // No bounds are stored on a first start, so the window keeps its designed place.
    EXPECT_FALSE(placement.bounds);
    EXPECT_TRUE(placement.columnWidths.empty());
    EXPECT_EQ(placement.caption, "Konnexa Version " + VersionText(2) +
                                     " - Verbindungen und Netzwerktabellen im Blick");
    EXPECT_TRUE(shell.Cycle().Idle);
    EXPECT_TRUE(shell.StatusBarShown());
    EXPECT_TRUE(harness_.port.statusBarShown);
    EXPECT_FALSE(shell.TrayOption());
    EXPECT_TRUE(shell.AutoHint());
    const CommandTable& commands = shell.Commands();
    EXPECT_TRUE(commands.Checked(CommandId::ByName));
    EXPECT_TRUE(commands.Checked(CommandId::ShowUdp));
    EXPECT_TRUE(commands.Checked(CommandId::AllEndpoints));
    EXPECT_FALSE(commands.Checked(CommandId::AutoRefresh));
    EXPECT_FALSE(commands.Checked(CommandId::Autosave));
    EXPECT_FALSE(commands.Checked(CommandId::Append));
    EXPECT_EQ(shell.Cycle().CurrentPage, 0);
    EXPECT_EQ(harness_.port.page, 0);
    EXPECT_EQ(shell.TimerInterval(), 1000u);
    EXPECT_EQ(shell.LogFileName(), "");
    EXPECT_EQ(commands.Info(CommandId::Save).hint, "Speichern  ");
    EXPECT_EQ(shell.Monitor().LocalHostName, "testhost");
    // The host is started once, and the debug privilege is requested as a name paired with the
    // flag true.
    EXPECT_EQ(harness_.host->starts, 1);
    ASSERT_EQ(harness_.host->privileges.size(), 1u);
    EXPECT_EQ(harness_.host->privileges[0], std::make_pair(std::string("SeDebugPrivilege"), true));

    // The argument is the window's final state: x, y, width and height, a window state of 0, and
    // seven column widths.
    harness_.Destroy({{199, 108, 782, 633}, 0, {110, 140, 100, 140, 100, 140, 60}});
    EXPECT_EQ(harness_.host->stops, 1);
    // The whole file is compared: one MainForm section, keys in this fixed order, booleans as 0 or
    // 1, bounds and widths each ending in a semicolon, CR LF line ends and a closing blank line.
    EXPECT_EQ(ReadSettings().Text(),
              "[MainForm]\r\nBounds=199;108;782;633;0;\r\nShowStatusBar=1\r\n"
              "ShowTrayIcon=0\r\nShowByName=1\r\nShowUDP=1\r\nShowAllEndpoints=1\r\n"
              "AutoRefresh=0\r\nAutoSave=0\r\nAutoHint=1\r\nAppendFile=0\r\nAction=0\r\n"
              "Interval=1000\r\nLastFile=\r\nListView_col=110;140;100;140;100;140;60;\r\n\r\n");
}

TEST_F(MainShellSettingsTest, SettingsSurviveARestart) {
    {
        MainShell& shell = harness_.Create();
        // Executing these three commands flips them from their defaults: status bar off, tray
        // option on, auto hint off.
        shell.Execute(CommandId::StatusBar);
        shell.Execute(CommandId::TrayIcon);
        shell.Execute(CommandId::AutoHint);
        CommandTable& commands = shell.Commands();
        commands.SetChecked(CommandId::ByName, false);
        commands.SetChecked(CommandId::ShowUdp, false);
        commands.SetChecked(CommandId::AllEndpoints, false);
        commands.SetChecked(CommandId::AutoRefresh, true);
        commands.SetChecked(CommandId::Autosave, true);
        commands.SetChecked(CommandId::Append, true);
        shell.Cycle().CurrentPage = 3;
        shell.SetTimerInterval(7000);
        // A name with a blank and forward slashes must come back exactly as stored.
        shell.SetLogFileName("/protokolle/mit Blank/log.txt");
        harness_.Destroy({{10, 20, 800, 600}, 0, {110, 140, 77, 140, 100, 140, 60}});
    }
    EXPECT_EQ(ReadSettings().ReadString("MainForm", "Bounds", ""), "10;20;800;600;0;");

    // The fake port is reset so every value seen after the restart comes from the settings file,
    // not from the first run. The window starts on the options page.
    harness_.port = {};
    harness_.port.page = PageOptions;
    MainShell& shell = harness_.Create();
    const StartPlacement& placement = harness_.placement;
    ASSERT_TRUE(placement.bounds);
    EXPECT_EQ(*placement.bounds, (WindowRect{10, 20, 800, 600}));
    // Seven widths were written, but the placement holds six; the seventh is not read back.
    EXPECT_EQ(placement.columnWidths, (std::vector<int>{110, 140, 77, 140, 100, 140}));
    EXPECT_FALSE(shell.StatusBarShown());
    EXPECT_FALSE(harness_.port.statusBarShown);
    EXPECT_TRUE(shell.TrayOption());
    EXPECT_FALSE(shell.AutoHint());
    const CommandTable& commands = shell.Commands();
    EXPECT_FALSE(commands.Checked(CommandId::ByName));
    EXPECT_FALSE(commands.Checked(CommandId::ShowUdp));
    EXPECT_FALSE(commands.Checked(CommandId::AllEndpoints));
    EXPECT_TRUE(commands.Checked(CommandId::AutoRefresh));
    EXPECT_TRUE(commands.Checked(CommandId::Autosave));
    EXPECT_TRUE(commands.Checked(CommandId::Append));
    EXPECT_EQ(shell.Cycle().CurrentPage, 3);
    // The stored page 3 is shown in the window as well as kept in the cycle.
    EXPECT_EQ(harness_.port.page, 3);
    EXPECT_EQ(shell.TimerInterval(), 7000u);
    EXPECT_EQ(shell.LogFileName(), "/protokolle/mit Blank/log.txt");
    EXPECT_EQ(commands.Info(CommandId::Save).hint, "Speichern  /protokolle/mit Blank/log.txt");
    // The first update pass starts the timer of the automatic refresh.
    EXPECT_FALSE(harness_.port.timerRunning);
    // The timer starts only in this first update pass, with AutoRefresh checked from the settings,
    // and status panel 1 then shows the auto refresh text.
    shell.ACLUpdate();
    EXPECT_TRUE(harness_.port.timerRunning);
    EXPECT_EQ(harness_.port.panels[1], AutoRefreshStatusText(true));
    // The StatusBar command's check follows the shown state, which the settings turned off.
    EXPECT_FALSE(commands.Checked(CommandId::StatusBar));
}

TEST_F(MainShellSettingsTest, AHandEditedFileIsReadLikeTheProgramsOwn) {
    // The hand-written file mixes letter case, blanks around keys, LF line ends, foreign sections
    // and odd values.
    WriteSettings(
        "; written by hand\n"
        "[Tools]\n"
        "Editor = vi\n"
        "[mainform]\n"
        "  bounds = 10;20;800;600;2;\n"
        "showstatusbar=0\n"
        "SHOWUDP=abc\n"
        "AutoSave=0x10\n"
        "AutoHint=2\n"
        "Interval=200\n"
        "Action=9\n"
        "ListView_col=50;60\n"
        "[Zuletzt]\n"
        "x=1\n");
    MainShell& shell = harness_.Create();
    // A window state of 2 in Bounds starts the window maximized.
    EXPECT_TRUE(harness_.placement.maximized);
    EXPECT_FALSE(shell.StatusBarShown());
    EXPECT_TRUE(shell.Commands().Checked(CommandId::ShowUdp));  // abc gives the default
    // 0x10 is read as a nonzero number, so Autosave is on; AutoHint=2 also counts as on.
    EXPECT_TRUE(shell.Commands().Checked(CommandId::Autosave));
    EXPECT_TRUE(shell.AutoHint());
    EXPECT_EQ(shell.TimerInterval(), 500u);
    // The cycle keeps page 9 as read, while the window stays on the options page it started on.
    EXPECT_EQ(shell.Cycle().CurrentPage, 9);
    EXPECT_EQ(harness_.port.page, PageOptions);  // no page shown for it
    // Two stored widths replace the first two designed ones; the rest stay designed.
    EXPECT_EQ(harness_.placement.columnWidths, (std::vector<int>{50, 60, 100, 140, 100, 140}));
    // No page has number 9: a refresh request does nothing.
    EXPECT_TRUE(shell.Execute(CommandId::Refresh));
    // With no page 9 the refresh counts nothing, yet Execute still reports the command handled.
    EXPECT_EQ(shell.Cycle().RefreshCount, 0);
    harness_.Destroy({{10, 20, 800, 600}, 2, {50, 60, 100, 140, 100, 140, 60}});

    const IniFile file = ReadSettings();
    // Foreign sections keep their order. MainForm, read from [mainform], is written back under its
    // own spelling as the last section.
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"Tools", "Zuletzt", "MainForm"}));
    EXPECT_EQ(file.ReadString("Tools", "Editor", ""), "vi");
    // Page 9 and window state 2 are written back unchanged.
    EXPECT_EQ(file.ReadInteger("MainForm", "Action", 0), 9);
    EXPECT_TRUE(file.ReadString("MainForm", "Bounds", "").ends_with(";2;"));
}

TEST_F(MainShellSettingsTest, IntervalsPagesAndStatesFromTheFile) {
    // Each case gives a MainForm section and the interval, maximized state and shown page
    // expected. Interval=-1 becomes 4294967295, its unsigned 32-bit value. State 1 does not
    // maximize. Action -1 and 8 leave the window on the page it started on, while 7 is shown.
    const struct {
        const char* content;
        std::uint32_t interval;
        bool maximized;
        int page;
    } cases[] = {
        {"Interval=1500\n", 1500u, false, 0},
        {"Interval=-1\n", 4294967295u, false, 0},
        {"Bounds=10;20;800;600;1;\nAction=2\n", 1000u, false, 2},
        {"Action=-1\n", 1000u, false, 6},
        {"Action=6\n", 1000u, false, 6},
        // The usage page, the last of all, is shown as the others are.
        {"Action=7\n", 1000u, false, 7},
        {"Action=8\n", 1000u, false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        WriteSettings(std::string("[MainForm]\n") + c.content);
        // The port is reset before each case, so the page and placement seen come from this case
        // alone.
        harness_.port = {};
        harness_.port.page = PageOptions;  // the page the window starts on
        MainShell& shell = harness_.Create();
        EXPECT_EQ(shell.TimerInterval(), c.interval);
        EXPECT_EQ(harness_.placement.maximized, c.maximized);
        EXPECT_EQ(harness_.port.page, c.page);
        // The shell is released directly, not through the harness's Destroy, before the next case
        // writes its own file.
        harness_.shell.reset();
    }
}

// A start on the options page prepares it as a visit does: the bar shows the interval the
// timer runs with, and that is the one written at exit.
TEST_F(MainShellSettingsTest, AWindowStartingOnTheOptionsPageRunsWithTheIntervalItShows) {
    // stored is the file's interval, position the track bar position shown, and used the interval
    // the timer then runs with. 2500 shows position 2 and runs at 2000. 1500 and 500 both show 1
    // and keep their value. 300000 shows 200 and runs at 200000.
    const struct {
        std::uint32_t stored;
        int position;
        std::uint32_t used;
    } cases[] = {{2500, 2, 2000}, {1500, 1, 1500}, {500, 1, 500}, {300000, 200, 200000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteSettings("[MainForm]\nAction=6\nInterval=" + std::to_string(c.stored) +
                      "\nLastFile=/protokolle/a.txt\n");
        harness_.port.page = PageOptions;
        MainShell& shell = harness_.Create();
        EXPECT_EQ(harness_.port.trackBarPosition, c.position);
        // Preparing the options page also puts the stored LastFile into the name field.
        EXPECT_EQ(harness_.port.logFileNameText, "/protokolle/a.txt");
        EXPECT_EQ(shell.TimerInterval(), c.used);
        // Leaving the page and coming back changes nothing.
        harness_.port.page = PageConnections;
        // PageChanged is called as the window would after its page changes, with the port's page
        // set first to match.
        shell.PageChanged(PageConnections);
        harness_.port.page = PageOptions;
        shell.PageChanged(PageOptions);
        EXPECT_EQ(shell.TimerInterval(), c.used);
        harness_.Destroy();
        // Destroy writes the interval in use, not the stored one: 2000 for a stored 2500.
        EXPECT_EQ(ReadSettings().ReadString("MainForm", "Interval", ""), std::to_string(c.used));
    }
}

// Widths that would hide a column or make it wider than any screen give the designed width.
TEST_F(MainShellSettingsTest, ColumnWidthsOutsideASaneRangeGiveTheDesignedWidths) {
    // abc, -5, 99999, 0 and 19 give the designed widths, while 20 is kept. The placement holds six
    // widths, so 1920 does not appear.
    WriteSettings("[MainForm]\nListView_col=abc;-5;99999;0;19;20;1920;\n");
    harness_.Create();
    EXPECT_EQ(harness_.placement.columnWidths, (std::vector<int>{110, 140, 100, 140, 100, 20}));
    harness_.shell.reset();

    // The designed facts are copied and given eight column widths. With these, a seventh stored
    // width of 1920 is kept and ends the placed widths.
    StartFacts facts = ShellHarness::DesignedFacts();
    facts.columnWidths = {110, 140, 100, 140, 100, 140, 300, 0};
    WriteSettings("[MainForm]\nListView_col=1;2;3;4;5;6;1920;\n");
    harness_.Create(facts);
    EXPECT_EQ(harness_.placement.columnWidths.back(), 1920);
}

TEST_F(MainShellSettingsTest, APlaceOffEveryScreenKeepsTheWindowReachable) {
    // -50000 lies off every screen. The place becomes 199, 108, while the stored size of 800 by
    // 600 is kept.
    WriteSettings("[MainForm]\nBounds=-50000;-50000;800;600;0;\n");
    harness_.Create();
    ASSERT_TRUE(harness_.placement.bounds);
    EXPECT_EQ(*harness_.placement.bounds, (WindowRect{199, 108, 800, 600}));
}

// Where the desktop places the window itself, the stored size is taken and the stored place,
// which the window never learns, is written back unchanged; with no place stored, the designed
// one is written rather than one the window did not have.
TEST_F(MainShellSettingsTest, WhereTheDesktopPlacesTheWindowItsPlaceIsKept) {
    // Each case names a stored file and the Bounds line expected after a run in which the window
    // reports 0, 0 with a size of 1000 by 700.
    const struct {
        const char* name;
        std::string stored;
        std::string written;
    } cases[] = {
        {"stored place", "[MainForm]\nBounds=640;300;900;500;0;\n", "640;300;1000;700;0;"},
        {"place off every screen", "[MainForm]\nBounds=-50000;-50000;900;500;0;\n",
         "-50000;-50000;1000;700;0;"},
        {"nothing stored", "", "199;108;1000;700;0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed first so the nothing-stored case starts with no file at all.
        std::filesystem::remove(Utf8PathOf(harness_.SettingsFile()));
        if (!c.stored.empty()) {
            WriteSettings(c.stored);
        }
        StartFacts facts = ShellHarness::DesignedFacts();
        facts.placesWindows = false;
        harness_.Create(facts);
        if (!c.stored.empty()) {
            ASSERT_TRUE(harness_.placement.bounds);
            EXPECT_EQ(harness_.placement.bounds->width, 900);
            EXPECT_EQ(harness_.placement.bounds->height, 500);
        }
        // The window reports a place of its own, which is no real one.
        harness_.Destroy({{0, 0, 1000, 700}, 0, {}});
        // Only the size comes from the reported 1000 by 700. The place is the stored one, even
        // -50000, or 199, 108 when nothing was stored.
        EXPECT_EQ(ReadSettings().ReadString("MainForm", "Bounds", ""), c.written);
    }
}

TEST_F(MainShellSettingsTest, AnUnusableSettingsFileGivesDefaultsAndLosesNothing) {
    // The file's name is taken by a folder: it can be neither read nor written.
    std::filesystem::create_directories(Utf8PathOf(harness_.SettingsFile()));
    MainShell& shell = harness_.Create();
    EXPECT_EQ(shell.TimerInterval(), 1000u);
    // Destroy cannot write there either and leaves the folder in place.
    harness_.Destroy();
    EXPECT_TRUE(std::filesystem::is_directory(Utf8PathOf(harness_.SettingsFile())));
}

// A settings file the user made read-only is the user's choice: it is read, kept as it is, and
// the end says once that the settings are not saved.
TEST_F(MainShellSettingsTest, AReadOnlyFileIsReadAndKept) {
    // CR LF content with a foreign section first, so an unchanged file shows that both were kept
    // byte for byte.
    const std::string content = "[Mine]\r\nx=1\r\n\r\n[MainForm]\r\nInterval=2500\r\n\r\n";
    WriteSettings(content);
    const auto path = Utf8PathOf(harness_.SettingsFile());
    using std::filesystem::perms;
    // Only read bits are left, taking write permission from everyone.
    std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);

    MainShell& shell = harness_.Create();
    EXPECT_EQ(shell.TimerInterval(), 2500u);
    // A changed interval would be written if the file allowed it, so the unchanged content below
    // shows nothing was written.
    shell.SetTimerInterval(7000);
    ::testing::internal::CaptureStderr();
    // Standard error is captured around Destroy because the read-only notice is printed there.
    harness_.Destroy();
    const std::string said = ::testing::internal::GetCapturedStderr();

    std::ifstream in(path, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The mode is read before write permission is given back. Permission is given back before the
    // checks, so a failed check still leaves a file that can be removed.
    const perms mode = std::filesystem::status(path).permissions();
    std::filesystem::permissions(path, perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(after, content);
    EXPECT_EQ(mode & perms::owner_write, perms::none) << "still read-only";
    const std::string message = "ist schreibgeschützt; die Einstellungen werden nicht gespeichert";
    ASSERT_NE(said.find(message), std::string::npos) << said;
    // The first and last positions of the message coincide only when it appears once.
    EXPECT_EQ(said.find(message), said.rfind(message)) << "said once";
    // A single entry in the folder means no other file was left beside the settings file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing left beside the file";
}

TEST_F(MainShellSettingsTest, WithoutASettingsFileNothingIsStored) {
    // The shell is built by hand with empty ShellPaths, so no settings path is known. FormCreate
    // then runs with the designed facts.
    harness_.shell = std::make_unique<MainShell>(harness_.port, harness_.platform,
                                                 harness_.collator, ShellPaths{});
    harness_.shell->FormCreate(ShellHarness::DesignedFacts());
    EXPECT_EQ(harness_.shell->TimerInterval(), 1000u);
    harness_.Destroy();
    // The host is still stopped once at the end.
    EXPECT_EQ(harness_.host->stops, 1);
    EXPECT_FALSE(std::filesystem::exists(Utf8PathOf(harness_.SettingsFile())));
}

TEST_F(MainShellSettingsTest, ASocketLayerThatCannotStartEndsTheProgramWithAWarning) {
    // The socket layer is made to fail on start. The main form is then not shown, and the warning
    // text, with two carriage returns, is given instead.
    harness_.host->socketLayerStarts = false;
    harness_.Create();
    EXPECT_FALSE(harness_.placement.showMainForm);
    EXPECT_EQ(harness_.placement.warning,
              "Winsock konnte nicht initialisiert werden.\r\rDas Programm muss beendet werden");
    harness_.Destroy();
    EXPECT_EQ(harness_.host->stops, 1);
    // Settings are still written at the end, even though the program stopped at start.
    EXPECT_TRUE(std::filesystem::exists(Utf8PathOf(harness_.SettingsFile())));
}

// The end of the desktop session ends the program as "Konnexa beenden" does, also with the tray
// option on, and writes the settings before it returns.
TEST_F(MainShellSettingsTest, TheEndOfTheSessionEndsTheProgramWithTheSettingsWritten) {
    MainShell& shell = harness_.Create();
    shell.Execute(CommandId::TrayIcon);
    // SessionEnding takes the same final state as Destroy and writes it before returning, as the
    // file read right after shows.
    shell.SessionEnding({{30, 40, 800, 600}, 0, {110, 140, 100, 140, 100, 140, 60}});
    EXPECT_TRUE(harness_.port.ended);
    EXPECT_FALSE(harness_.port.minimized);
    EXPECT_TRUE(shell.Destroyed());
    const IniFile file = ReadSettings();
    EXPECT_EQ(file.ReadString("MainForm", "Bounds", ""), "30;40;800;600;0;");
    EXPECT_EQ(file.ReadInteger("MainForm", "ShowTrayIcon", 0), 1);
    // The window's own end afterwards writes nothing again.
    harness_.Destroy({{0, 0, 10, 10}, 0, {}});
    EXPECT_EQ(ReadSettings().ReadString("MainForm", "Bounds", ""), "30;40;800;600;0;");
    // The count stays at 1: the later Destroy neither writes nor stops the host again.
    EXPECT_EQ(harness_.host->stops, 1);
}

// The connection page's switches are commands whose checks the settings keep.
TEST_F(MainShellSettingsTest, TheConnectionPagesSwitchesSurviveARestart) {
    {
        MainShell& shell = harness_.Create();
        // Defaults: highlighting on and traffic columns off, yet the endpoint source is already
        // asked for traffic.
        EXPECT_TRUE(shell.Commands().Checked(CommandId::HighlightChanges));
        EXPECT_FALSE(shell.Commands().Checked(CommandId::TrafficColumns));
        EXPECT_TRUE(harness_.endpoints->trafficWanted) << "the usage counting needs them";
        shell.Execute(CommandId::HighlightChanges);
        shell.Execute(CommandId::TrafficColumns);
        harness_.Destroy();
    }
    const IniFile file = ReadSettings();
    // The switches live in the Verbindungen section under HighlightChanges and ShowTraffic. The
    // fallbacks passed differ from the expected values, so a missing key would fail.
    EXPECT_EQ(file.ReadInteger("Verbindungen", "HighlightChanges", 1), 0);
    EXPECT_EQ(file.ReadInteger("Verbindungen", "ShowTraffic", 0), 1);
    // trafficWanted is cleared so the check after the restart shows that Create sets it again.
    harness_.endpoints->trafficWanted = false;
    MainShell& shell = harness_.Create();
    EXPECT_FALSE(shell.Commands().Checked(CommandId::HighlightChanges));
    EXPECT_TRUE(shell.Commands().Checked(CommandId::TrafficColumns));
    EXPECT_TRUE(harness_.endpoints->trafficWanted);
}

TEST_F(MainShellSettingsTest, TheEndWritesTheSettingsOnce) {
    harness_.Create();
    // FormDestroy is called twice with an empty state, yet the host is stopped only once.
    harness_.shell->FormDestroy({});
    harness_.shell->FormDestroy({});
    EXPECT_EQ(harness_.host->stops, 1);
    EXPECT_TRUE(harness_.shell->Destroyed());
    // Once taken down, the selection no longer reaches the commands.
    harness_.shell->Commands().SetEnabled(CommandId::CloseConnection, true);
    harness_.shell->SelectionChanged(std::nullopt);
    EXPECT_TRUE(harness_.shell->Commands().Enabled(CommandId::CloseConnection));
}

}  // namespace
}  // namespace konnexa

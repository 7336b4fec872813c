// The connection page grouped by process, as the shell keeps it for every window: the group
// lines with their counts and sums, which groups are open, their order under the sort, the
// filter inside the groups, the actions on a line, the selection and the close command.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor/connection_monitor.h"
#include "shell/connection_view.h"
#include "shell/grouped_lines.h"
#include "shell/row_colours.h"
#include "shell/window_layout.h"
#include "shell_harness.h"
#include "support/ini_file.h"

namespace konnexa {
namespace {

using testing::Established;
using testing::Listening;
using testing::ShellHarness;
using testing::WithTraffic;

constexpr std::uint32_t kSshd = 812;
constexpr std::uint32_t kBrowser = 900;

TcpEndpointRow Owned(TcpEndpointRow row, std::uint32_t pid) {
    row.dwOwningPid = pid;
    return row;
}

// The shell over a fake window with two processes of known name and UDP endpoints of no known
// owner.
class GroupedLinesTest : public ::testing::Test {
protected:
    GroupedLinesTest() {
        auto& processes = static_cast<testing::FakeProcessSource&>(*harness_.platform.processes);
        processes.Add(kSshd, {"sshd", "/usr/sbin/sshd"});
        processes.Add(kBrowser, {"firefox", "/usr/bin/firefox"});
        harness_.Create();
        Shell().Monitor().clock = [this] { return now_; };
        Shell().Commands().SetChecked(CommandId::ByName, false);  // numbers, no lookups
        Shell().Commands().SetChecked(CommandId::ShowUdp, true);
        harness_.port.page = PageConnections;
    }

    // The two processes' rows: sshd listens and has one connection, the browser has two with
    // traffic figures that grow by grown; one UDP endpoint has no known owner.
    static std::vector<TcpEndpointRow> Rows(std::uint64_t grown = 0) {
        return {Owned(Listening(22), kSshd),
                Owned(WithTraffic(Established(1, 5000), 1'000'000 + grown, 2000), kBrowser),
                Owned(WithTraffic(Established(2, 5001), 200'000, 1500 + grown), kBrowser),
                Owned(Established(3, 5002), kSshd)};
    }
    void Refresh(std::vector<TcpEndpointRow> rows) {
        harness_.endpoints->PushTcp(TcpEndpointSnapshot{std::move(rows), true});
        harness_.endpoints->PushUdp(
            UdpEndpointSnapshot{{{AddressFromOctets(0, 0, 0, 0), PortField(53), 0}}, false});
        now_ += 1000;
        ASSERT_TRUE(Shell().Execute(CommandId::Connections));
        Page().BuildLines();
    }
    void Group() {
        ASSERT_TRUE(Shell().Execute(CommandId::GroupByProcess));
        ASSERT_TRUE(Page().Grouped());
    }

    MainShell& Shell() { return *harness_.shell; }
    ConnectionView& Page() { return Shell().ConnectionPage(); }
    const GroupedLines& Lines() { return Page().Lines(); }
    ReportList& List() { return Shell().List(ShellList::Connections); }

    // The lines as texts: a group's line as its text, a row's as "  " and its local port.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (std::size_t line = 0; line < Lines().Count(); ++line) {
            const PageLine& each = Lines().Line(line);
            shown.push_back(each.IsGroup()
                                ? Lines().Text(line)
                                : "  " + std::string(List().Text(each.row, kLocalPortColumn)));
        }
        return shown;
    }
    // The line of the group whose process text contains name.
    std::size_t GroupLine(const std::string& name) {
        for (const LineGroup& group : Lines().Groups()) {
            if (group.process.find(name) != std::string::npos) {
                return group.line;
            }
        }
        ADD_FAILURE() << "no group of " << name;
        return 0;
    }
    void Act(const std::string& name, LineAction action) {
        Shell().ConnectionLineAction(GroupLine(name), action);
    }

    ShellHarness harness_;
    std::int64_t now_ = 1000000;
};

TEST_F(GroupedLinesTest, EachProcessHasOneLineWithItsCountsAndTrafficThatOpensToItsRows) {
    Refresh(Rows());
    Group();
    EXPECT_EQ(harness_.port.journal.back(), "ConnectionGroupingChanged");
    const std::string sshd = "► 812 /usr/sbin/sshd – 1 Verbindung, 1 abhörend";
    const std::string browser =
        "► 900 /usr/bin/firefox – 2 Verbindungen; gesendet 1,2 MB, empfangen 3,5 kB";
    const std::string unowned = "► ohne Prozess – 1 UDP";
    // Closed at first, in the order of their first rows.
    EXPECT_EQ(Shown(), (std::vector<std::string>{sshd, browser, unowned}));

    Act("firefox", LineAction::Enter);
    Act("-", LineAction::DoubleClicked);
    EXPECT_EQ(Shown(), (std::vector<std::string>{sshd, "▼" + browser.substr(3), "  5000", "  5001",
                                                 "▼" + unowned.substr(3), "  53"}));

    // A second refresh gives rates: the sums of the rows' rates.
    Refresh(Rows(4000));
    EXPECT_EQ(Lines().Text(GroupLine("firefox")),
              "▼ 900 /usr/bin/firefox – 2 Verbindungen; gesendet 1,2 MB (4,0 kB/s), empfangen "
              "7,5 kB (4,0 kB/s)");
    const LineGroup& group = Lines().GroupOf(GroupLine("firefox"));
    EXPECT_EQ(group.share.bytesSent, 1'204'000u);
    EXPECT_EQ(group.share.bytesReceived, 7500u);
}

TEST_F(GroupedLinesTest, AProcesssSumsAreTheCountedOnesAndNeverFallWhenAConnectionCloses) {
    Refresh(Rows());
    Group();
    Refresh(Rows(4000));
    using Sums = std::pair<std::uint64_t, std::uint64_t>;
    const auto sums = [this] {
        const LineGroup& group = Lines().GroupOf(GroupLine("firefox"));
        return Sums(group.share.bytesSent, group.share.bytesReceived);
    };
    EXPECT_EQ(sums(), Sums(1'204'000, 7500));

    // The connection that carried the most closes and leaves the list: its bytes stay.
    std::vector<TcpEndpointRow> rows = Rows(4000);
    rows.erase(rows.begin() + 1);
    rows[1].bytesReceived += 500;
    Refresh(rows);
    EXPECT_EQ(sums(), Sums(1'204'000, 8000));
    EXPECT_NE(Lines().Text(GroupLine("firefox")).find("gesendet 1,2 MB"), std::string::npos)
        << Lines().Text(GroupLine("firefox"));
}

// A connection that closed and waits belongs to no process any more: it leaves its process's
// count for the group without a process, counted there as waiting, just like an endpoint first
// seen waiting. The row itself still shows its former owner.
TEST_F(GroupedLinesTest, WaitingEndpointsAreCountedInTheGroupWithoutAProcess) {
    auto waiting = [](TcpEndpointRow row) {
        row.dwState = kTcpStateTimeWait;
        row.dwOwningPid = 0;
        return row;
    };
    std::vector<TcpEndpointRow> rows = Rows();
    Refresh(rows);
    Group();
    rows[3] = waiting(rows[3]);                     // sshd's connection closed
    rows.push_back(waiting(Established(4, 5003)));  // first seen waiting
    Refresh(rows);
    const std::string sshd = "► 812 /usr/sbin/sshd – 1 abhörend";
    const std::string browser =
        "► 900 /usr/bin/firefox – 2 Verbindungen; gesendet 1,2 MB "
        "(0 B/s), empfangen 3,5 kB (0 B/s)";
    const std::string unowned = "► ohne Prozess – 1 UDP, 2 wartend";
    ASSERT_EQ(Shown(), (std::vector<std::string>{sshd, browser, unowned}));

    Act("-", LineAction::Enter);
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[2], "▼" + unowned.substr(3));
    std::vector<std::string> ports(shown.begin() + 3, shown.end());
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ(ports, (std::vector<std::string>{"  5002", "  5003", "  53"}));
    std::string closedProcess;
    for (std::size_t line = 3; line < shown.size(); ++line) {
        const std::size_t row = Lines().Line(line).row;
        if (List().Text(row, kLocalPortColumn) == "5002") {
            closedProcess = List().Text(row, kProcessColumn);
        }
    }
    EXPECT_NE(closedProcess.find("812 /usr/sbin/sshd"), std::string::npos) << closedProcess;

    // Without the UDP row no row shows "-": the open group is still known by its waiting rows
    // while the filter hides them.
    ASSERT_TRUE(Shell().Execute(CommandId::ShowUdp));
    Refresh(rows);
    ASSERT_TRUE(Lines().GroupOf(GroupLine("-")).open);
    Shell().FilterEdited("5001");
    Page().BuildLines();
    Shell().FilterEdited("");
    Page().BuildLines();
    EXPECT_EQ(Lines().Text(GroupLine("-")), "▼ ohne Prozess – 2 wartend");
}

TEST_F(GroupedLinesTest, ActionsOpenCloseAndMoveAsInATree) {
    Refresh(Rows());
    Group();
    const struct {
        const char* what;
        LineAction action;
        bool openBefore;
        bool openAfter;
    } cases[] = {
        {"a click on the marker opens", LineAction::MarkerClicked, false, true},
        {"a click on the marker closes", LineAction::MarkerClicked, true, false},
        {"a double-click opens", LineAction::DoubleClicked, false, true},
        {"a double-click closes", LineAction::DoubleClicked, true, false},
        {"enter opens", LineAction::Enter, false, true},
        {"enter closes", LineAction::Enter, true, false},
        {"right opens", LineAction::Right, false, true},
        {"plus opens", LineAction::Plus, false, true},
        {"plus leaves open", LineAction::Plus, true, true},
        {"left closes", LineAction::Left, true, false},
        {"left leaves closed", LineAction::Left, false, false},
        {"minus closes", LineAction::Minus, true, false},
    };
    for (const auto& c : cases) {
        Page().Lines().SetOpen(Lines().GroupOf(GroupLine("sshd")).process, c.openBefore);
        const LineActionResult result = Shell().ConnectionLineAction(GroupLine("sshd"), c.action);
        EXPECT_EQ(Lines().GroupOf(GroupLine("sshd")).open, c.openAfter) << c.what;
        EXPECT_EQ(result.linesChanged, c.openBefore != c.openAfter) << c.what;
        if (result.linesChanged) {
            EXPECT_EQ(result.select, GroupLine("sshd")) << c.what;
        }
    }

    // Right on an open group goes to its first row, left on a row back to its group.
    Page().Lines().SetOpen(Lines().GroupOf(GroupLine("sshd")).process, true);
    const std::size_t sshd = GroupLine("sshd");
    LineActionResult result = Shell().ConnectionLineAction(sshd, LineAction::Right);
    EXPECT_FALSE(result.linesChanged);
    ASSERT_EQ(result.select, sshd + 1);
    EXPECT_FALSE(Lines().Line(sshd + 1).IsGroup());
    result = Shell().ConnectionLineAction(sshd + 1, LineAction::Left);
    EXPECT_FALSE(result.linesChanged);
    EXPECT_EQ(result.select, sshd);
    // Enter on a row and a line that is none do nothing.
    for (const std::size_t line : {sshd + 1, Lines().Count(), std::size_t{9999}}) {
        result = Shell().ConnectionLineAction(line, LineAction::Enter);
        EXPECT_FALSE(result.linesChanged);
        EXPECT_FALSE(result.select.has_value());
    }
}

TEST_F(GroupedLinesTest, GroupsFollowTheSortAndTheirRowsKeepTheListsOrder) {
    Refresh(Rows());
    Group();
    Act("sshd", LineAction::Enter);
    Act("firefox", LineAction::Enter);
    const auto groupOrder = [this] {
        std::vector<std::string> order;
        for (const LineGroup& group : Lines().Groups()) {
            order.push_back(group.process);
        }
        return order;
    };
    for (const bool again : {false, true}) {
        Shell().HeaderClicked(kLocalPortColumn);  // descending first, then ascending
        Page().BuildLines();
        // The groups in the order of their first rows in the list, each row under its group,
        // the rows of a group in the list's order.
        std::vector<std::string> expected;
        for (std::size_t row = 0; row < List().Count(); ++row) {
            const std::string process(List().Text(row, kProcessColumn));
            if (std::find(expected.begin(), expected.end(), process) == expected.end()) {
                expected.push_back(process);
            }
        }
        EXPECT_EQ(groupOrder(), expected) << again;
        for (const LineGroup& group : Lines().Groups()) {
            EXPECT_TRUE(std::is_sorted(group.share.rows.begin(), group.share.rows.end()))
                << group.process;
        }
        // The groups stay open through the sort.
        EXPECT_TRUE(Lines().GroupOf(GroupLine("sshd")).open);
        EXPECT_EQ(Lines().Count(), 3u + 4u);
    }
    // Ascending by port: 22 (sshd) leads; descending 5002 (sshd) led too, so sort by process.
    Shell().HeaderClicked(kProcessColumn);
    Page().BuildLines();
    const std::vector<std::string> descending = groupOrder();
    Shell().HeaderClicked(kProcessColumn);
    Page().BuildLines();
    std::vector<std::string> ascending = groupOrder();
    std::reverse(ascending.begin(), ascending.end());
    EXPECT_EQ(descending, ascending);
}

TEST_F(GroupedLinesTest, TheFilterLeavesOutRowsAndEmptyGroupsButNotTheirOpenState) {
    Refresh(Rows());
    Group();
    Act("sshd", LineAction::Enter);
    Act("firefox", LineAction::Enter);
    Shell().FilterEdited("5001");
    Page().BuildLines();
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "▼ 900 /usr/bin/firefox – 1 Verbindung; gesendet 200 kB, empfangen "
                           "1,5 kB",
                           "  5001"}));
    Shell().FilterEdited("");
    Page().BuildLines();
    EXPECT_TRUE(Lines().GroupOf(GroupLine("sshd")).open) << "hidden is not gone";
    EXPECT_EQ(Lines().Count(), 3u + 4u);
    // A filter that lets nothing through shows no line at all.
    Shell().FilterEdited("nirgends");
    Page().BuildLines();
    EXPECT_EQ(Lines().Count(), 0u);
}

TEST_F(GroupedLinesTest, AProcessThatEndsIsForgottenAndItsGroupGoes) {
    Refresh(Rows());
    Group();
    Act("sshd", LineAction::Enter);
    std::vector<TcpEndpointRow> rows = Rows();
    rows.erase(rows.begin());
    rows.pop_back();  // both of sshd's rows
    Refresh(rows);
    for (const LineGroup& group : Lines().Groups()) {
        EXPECT_EQ(group.process.find("sshd"), std::string::npos);
    }
    EXPECT_EQ(Lines().Groups().size(), 2u);
    EXPECT_FALSE(Lines().IsOpen("  812 /usr/sbin/sshd"));
    // When it comes back it starts closed.
    Refresh(Rows());
    EXPECT_FALSE(Lines().GroupOf(GroupLine("sshd")).open);

    // Hidden by the filter, it stays open while it has rows and is forgotten when they go.
    Act("sshd", LineAction::Enter);
    Shell().FilterEdited("5001");
    Refresh(Rows());
    EXPECT_TRUE(Lines().IsOpen("  812 /usr/sbin/sshd"));
    Refresh(rows);
    EXPECT_FALSE(Lines().IsOpen("  812 /usr/sbin/sshd"));
}

TEST_F(GroupedLinesTest, RowsInsideGroupsKeepTheirMarksAndColours) {
    Refresh(Rows());
    Group();
    Act("firefox", LineAction::Enter);
    std::vector<TcpEndpointRow> rows = Rows();
    rows.push_back(Owned(Established(4, 5003), kBrowser));
    Refresh(rows);
    bool seen = false;
    for (std::size_t line = 0; line < Lines().Count(); ++line) {
        const PageLine& each = Lines().Line(line);
        if (each.IsGroup() || List().Text(each.row, kLocalPortColumn) != "5003") {
            continue;
        }
        seen = true;
        EXPECT_EQ(Lines().GroupOf(line).process, "  900 /usr/bin/firefox");
        EXPECT_EQ(Page().MarkOf(List().Row(each.row)).kind, ChangeKind::New);
        EXPECT_EQ(Page().CellBackground(List().Row(each.row), kLocalAddressColumn,
                                        RgbColour{255, 255, 255}),
                  kNewRowColour);
    }
    EXPECT_TRUE(seen);
    EXPECT_NE(ConnectionView::GroupLineBackground(), kRemoteRowColour);
    EXPECT_NE(ConnectionView::GroupLineBackground(), kShadedColumnColour);
}

TEST_F(GroupedLinesTest, TheSelectionIsFoundAgainAfterRefreshesAndToggling) {
    Refresh(Rows());
    Group();
    Act("firefox", LineAction::Enter);
    const std::size_t firstRow = GroupLine("firefox") + 1;
    const LineIdentity row = Lines().IdentityOf(firstRow);
    const LineIdentity group = Lines().IdentityOf(GroupLine("sshd"));
    ASSERT_NE(row.row, nullptr);
    EXPECT_EQ(group.row, nullptr);

    Shell().HeaderClicked(kLocalPortColumn);
    Refresh(Rows(10));
    ASSERT_TRUE(Lines().Find(row).has_value());
    EXPECT_EQ(&List().Row(Lines().Line(*Lines().Find(row)).row), row.row);
    EXPECT_EQ(Lines().Find(group), GroupLine("sshd"));
    // A row whose group closes is found as its group's line.
    Act("firefox", LineAction::Enter);
    EXPECT_EQ(Lines().Find(row), GroupLine("firefox"));
    EXPECT_EQ(Lines().Find(LineIdentity{nullptr, "gibt es nicht"}), std::nullopt);
}

TEST_F(GroupedLinesTest, AGroupLineDisablesTheCloseCommandAndShowsItsTextAsTheHint) {
    Refresh(Rows());
    Group();
    Act("sshd", LineAction::Enter);
    const std::size_t connection = GroupLine("sshd") + 2;  // the established one
    ASSERT_EQ(List().Text(Lines().Line(connection).row, kStatusColumn), "HERGESTELLT");
    harness_.port.selectedRow = Lines().Line(connection).row;
    Shell().SelectionChanged(harness_.port.selectedRow);
    EXPECT_TRUE(Shell().Commands().Enabled(CommandId::CloseConnection));

    harness_.port.selectedRow.reset();
    Shell().GroupLineSelected(GroupLine("sshd"));
    EXPECT_FALSE(Shell().Commands().Enabled(CommandId::CloseConnection));
    EXPECT_EQ(harness_.port.StatusPanel(3), Lines().Text(GroupLine("sshd")));
    // Executing it does nothing; a refresh keeps it disabled.
    EXPECT_FALSE(Shell().Execute(CommandId::CloseConnection));
    Refresh(Rows());
    EXPECT_FALSE(Shell().Commands().Enabled(CommandId::CloseConnection));
}

TEST_F(GroupedLinesTest, TheLogStillWritesThePlainList) {
    Refresh(Rows());
    Group();
    Shell().FilterEdited("5001");  // neither the groups nor the filter reach the log
    const std::string log = harness_.folder.File("log.txt");
    Shell().SetLogFileName(log);
    ASSERT_TRUE(Shell().Execute(CommandId::Save));
    const std::string written = testing::ReadWholeFile(log);
    // Every row of the list, one line each, and no group's line.
    EXPECT_EQ(testing::CountOf(written, "\nTCP "), 4) << written;
    EXPECT_EQ(testing::CountOf(written, "\nUDP "), 1) << written;
    EXPECT_EQ(written.find("►"), std::string::npos);
    EXPECT_EQ(written.find("Verbindungen,"), std::string::npos);
}

TEST_F(GroupedLinesTest, TheSwitchIsACommandOfTheViewMenuKeptWithThePagesSettings) {
    const CommandInfo& info = Shell().Commands().Info(CommandId::GroupByProcess);
    EXPECT_EQ(info.caption, "Nach Prozess gruppieren");
    EXPECT_TRUE(info.checkable);
    EXPECT_EQ(info.shortcutText, "Strg+G");
    EXPECT_FALSE(Shell().Commands().Checked(CommandId::GroupByProcess));
    bool inViewMenu = false;
    for (const MenuLayout& menu : MainMenuLayout()) {
        for (const MenuEntry& entry : menu.entries) {
            inViewMenu = inViewMenu || (menu.title == std::string_view("&Ansicht") &&
                                        entry == CommandId::GroupByProcess);
        }
    }
    EXPECT_TRUE(inViewMenu);

    Refresh(Rows());
    Group();
    EXPECT_TRUE(Shell().Commands().Checked(CommandId::GroupByProcess));
    EXPECT_EQ(Lines().Count(), 3u);
    harness_.Destroy();
    const std::optional<IniFile> file = IniFile::Load(testing::Utf8PathOf(harness_.SettingsFile()));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->Value("Verbindungen", "GroupByProcess"), "1");
    EXPECT_EQ(file->ReadString("MainForm", "GroupByProcess", "fehlt"), "fehlt");

    harness_.Create();
    EXPECT_TRUE(Shell().Commands().Checked(CommandId::GroupByProcess));
    EXPECT_TRUE(Page().Grouped());
    ASSERT_TRUE(Shell().Execute(CommandId::GroupByProcess));
    EXPECT_FALSE(Page().Grouped());
    // Flat, an action on a line does nothing.
    EXPECT_FALSE(Shell().ConnectionLineAction(0, LineAction::Enter).linesChanged);
}

}  // namespace
}  // namespace konnexa

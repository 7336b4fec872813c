#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/connection_columns.h"
#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "monitor/report_list.h"
#include "platform/ipv6_address.h"
#include "shell/connection_view.h"
#include "shell_harness.h"
#include "support/ini_file.h"

namespace konnexa {
namespace {

using testing::Established;
using testing::Listening;
using testing::ShellHarness;
using testing::Snapshot;

// A shell created over one established connection, one listening port and one UDP endpoint.
class MainShellCommandsTest : public ::testing::Test {
protected:
    MainShellCommandsTest() {
        harness_.endpoints->PushTcp(Snapshot({Established(7, 5000), Listening(80)}));
        harness_.endpoints->PushUdp(
            UdpEndpointSnapshot{{{AddressFromOctets(0, 0, 0, 0), PortField(53), 0}}, false});
        harness_.Create();
        Shell().Commands().SetChecked(CommandId::ByName, false);  // numbers, no lookups
    }

    MainShell& Shell() { return *harness_.shell; }
    CommandTable& Commands() { return Shell().Commands(); }
    ReportList& Connections() { return Shell().List(ShellList::Connections); }
    testing::FakeWindowPort& Port() { return harness_.port; }

    // The row of the list whose status column says state.
    std::optional<std::size_t> RowWithState(const std::string& state) {
        for (std::size_t row = 0; row < Connections().Count(); ++row) {
            if (Connections().Text(row, kStatusColumn) == state) {
                return row;
            }
        }
        return std::nullopt;
    }

    // Shows a page as the person does.
    void ChoosePage(int page) {
        Port().page = page;
        Shell().PageChanged(page);
    }

    ShellHarness harness_;
};

TEST_F(MainShellCommandsTest, TheUpdatePassEnablesTheConnectionCommandsOnTheConnectionPageOnly) {
    const CommandId pageZeroOnly[] = {CommandId::ByName, CommandId::AllEndpoints, CommandId::Save,
                                      CommandId::SaveAs, CommandId::Filter};
    ASSERT_TRUE(Shell().Execute(CommandId::Refresh));
    Shell().SelectionChanged(RowWithState("HERGESTELLT"));
    ASSERT_TRUE(Commands().Enabled(CommandId::CloseConnection));

    for (const int page :
         {PageArp, PageAddresses, PageAdapters, PageRoutes, PageStatistics, PageOptions}) {
        SCOPED_TRACE(page);
        Port().page = page;
        Shell().ACLUpdate();
        for (const CommandId id : pageZeroOnly) {
            EXPECT_FALSE(Commands().Enabled(id));
        }
        EXPECT_FALSE(Commands().Enabled(CommandId::CloseConnection));
        for (const CommandId id :
             {CommandId::ShowUdp, CommandId::Refresh, CommandId::Connections, CommandId::Interface,
              CommandId::Open, CommandId::Terminate, CommandId::Append, CommandId::Autosave,
              CommandId::AutoRefresh, CommandId::StatusBar, CommandId::Exit, CommandId::AutoHint,
              CommandId::TrayIcon, CommandId::ShortcutList, CommandId::Firewall,
              CommandId::ProgramFolder, CommandId::IniFile, CommandId::HighlightChanges,
              CommandId::TrafficColumns}) {
            EXPECT_TRUE(Commands().Enabled(id));
        }
    }

    // Back on the connection page the pass gives the close command no state of its own: only
    // the selection or the next refresh does.
    Port().page = PageConnections;
    Shell().ACLUpdate();
    for (const CommandId id : pageZeroOnly) {
        EXPECT_TRUE(Commands().Enabled(id));
    }
    EXPECT_FALSE(Commands().Enabled(CommandId::CloseConnection));
    Port().selectedRow = RowWithState("HERGESTELLT");
    ASSERT_TRUE(Shell().Execute(CommandId::Refresh));
    EXPECT_TRUE(Commands().Enabled(CommandId::CloseConnection));
}

TEST_F(MainShellCommandsTest, TheCloseCommandFollowsTheSelectedRowsState) {
    ASSERT_TRUE(Shell().Execute(CommandId::Refresh));
    Shell().SelectionChanged(RowWithState("HERGESTELLT"));
    EXPECT_TRUE(Commands().Enabled(CommandId::CloseConnection));
    const std::optional<std::size_t> listening = RowWithState("ABHÖREN");
    ASSERT_TRUE(listening);
    Shell().SelectionChanged(listening);
    EXPECT_FALSE(Commands().Enabled(CommandId::CloseConnection));
    Shell().SelectionChanged(RowWithState("HERGESTELLT"));
    Shell().SelectionChanged(std::nullopt);
    EXPECT_FALSE(Commands().Enabled(CommandId::CloseConnection));
    Shell().SelectionChanged(Connections().Count());  // a row no longer there
    EXPECT_FALSE(Commands().Enabled(CommandId::CloseConnection));
}

TEST_F(MainShellCommandsTest, TheCloseCommandClosesTheSelectedConnectionAfterTheQuestion) {
    ASSERT_TRUE(Shell().Execute(CommandId::Refresh));
    Port().selectedRow = RowWithState("HERGESTELLT");
    Shell().SelectionChanged(Port().selectedRow);
    const std::size_t before = Connections().Count();
    Port().answers.push_back(ResultYes);
    Port().selectedRow = std::nullopt;  // the row is gone from the view after the close
    EXPECT_TRUE(Shell().Execute(CommandId::CloseConnection));
    ASSERT_EQ(Port().messages.size(), 1u);
    EXPECT_EQ(harness_.closer->calls.size(), 0u);  // no row selected once answered
    EXPECT_EQ(Connections().Count(), before);

    Port().selectedRow = RowWithState("HERGESTELLT");
    Shell().SelectionChanged(Port().selectedRow);
    Port().answers.push_back(ResultYes);
    EXPECT_TRUE(Shell().Execute(CommandId::CloseConnection));
    EXPECT_EQ(harness_.closer->calls.size(), 1u);
    EXPECT_EQ(Connections().Count(), before - 1);
    EXPECT_FALSE(Commands().Enabled(CommandId::CloseConnection));
}

TEST_F(MainShellCommandsTest, TheStatusBarSwitchShowsAndHidesTheBarAndTheCheckFollows) {
    EXPECT_TRUE(Commands().Checked(CommandId::StatusBar));
    EXPECT_TRUE(Shell().Execute(CommandId::StatusBar));
    EXPECT_FALSE(Port().statusBarShown);
    EXPECT_FALSE(Shell().StatusBarShown());
    Shell().ACLUpdate();
    EXPECT_FALSE(Commands().Checked(CommandId::StatusBar));
    // Hints go nowhere while the bar is hidden.
    Shell().HintShown("versteckt");
    EXPECT_NE(Port().panels[3], "versteckt");
    EXPECT_TRUE(Shell().Execute(CommandId::StatusBar));
    EXPECT_TRUE(Port().statusBarShown);
    Shell().ACLUpdate();
    EXPECT_TRUE(Commands().Checked(CommandId::StatusBar));
}

TEST_F(MainShellCommandsTest, HintsGoToTheLastPanelWhileHintsAreOn) {
    Shell().HintShown("Erster");
    EXPECT_EQ(Port().panels[3], "Erster");
    EXPECT_TRUE(Shell().Execute(CommandId::AutoHint));
    EXPECT_FALSE(Shell().AutoHint());
    Shell().HintShown("Zweiter");
    EXPECT_EQ(Port().panels[3], "Erster");
    EXPECT_TRUE(Shell().Execute(CommandId::AutoHint));
    Shell().HintShown("Dritter");
    EXPECT_EQ(Port().panels[3], "Dritter");
}

// Whether a row's caption carries the running number of rows added after the first fill.
bool Numbered(std::string_view caption) {
    const std::size_t digits = caption.find_last_not_of("0123456789");
    return digits != std::string_view::npos && digits + 1 < caption.size() &&
           caption[digits] == ' ';
}

TEST_F(MainShellCommandsTest, TheAllEndpointsSwitchRefreshesWithOrWithoutTheListeningPorts) {
    ASSERT_TRUE(Shell().Execute(CommandId::Refresh));
    ASSERT_EQ(Connections().Count(), 3u);
    const int refreshes = Shell().Cycle().RefreshCount;

    // Off: only established connections stay; the UDP endpoint comes back in the same refresh
    // as a new, numbered row.
    EXPECT_TRUE(Shell().Execute(CommandId::AllEndpoints));
    EXPECT_FALSE(Commands().Checked(CommandId::AllEndpoints));
    EXPECT_EQ(Shell().Cycle().RefreshCount, refreshes + 1);
    EXPECT_FALSE(Shell().Monitor().AllEndpointsChanged);  // cleared by the refresh
    ASSERT_EQ(Connections().Count(), 2u);
    EXPECT_EQ(Connections().Text(0, kStatusColumn), "HERGESTELLT");
    EXPECT_EQ(Connections().Text(1, kStatusColumn), "");
    EXPECT_TRUE(Numbered(Connections().Text(1, 0))) << Connections().Text(1, 0);

    // On again: the listening endpoint comes back as a new, numbered row.
    EXPECT_TRUE(Shell().Execute(CommandId::AllEndpoints));
    EXPECT_TRUE(Commands().Checked(CommandId::AllEndpoints));
    EXPECT_EQ(Connections().Count(), 3u);
    const std::optional<std::size_t> listening = RowWithState("ABHÖREN");
    ASSERT_TRUE(listening);
    EXPECT_TRUE(Numbered(Connections().Text(*listening, 0)));
}

// A platform that has no way to close an IPv6 connection: the close command stays disabled
// for an established IPv6 connection and its hint says why, in the status bar at once; an IPv4
// connection selected next gives the command and its own hint back. Where the platform can
// close IPv6 connections, the same row enables the command.
TEST(MainShellCloseIpv6Test, TheCloseCommandSaysWhyAnIpv6ConnectionCannotBeClosed) {
    Tcp6EndpointRow connection;
    connection.ucLocalAddr[15] = 1;
    connection.dwLocalPort = PortField(5000);
    connection.ucRemoteAddr[15] = 1;
    connection.dwRemotePort = PortField(8080);
    connection.dwState = kTcpStateEstablished;
    for (const bool closesIpv6 : {false, true}) {
        SCOPED_TRACE(closesIpv6);
        ShellHarness harness;
        harness.endpoints->PushTcp(Snapshot({Established(7, 6000)}));
        harness.endpoints->PushTcp6(Tcp6EndpointSnapshot{{connection}, false});
        harness.closer->closesIpv6 = closesIpv6;
        MainShell& shell = harness.Create();
        shell.Commands().SetChecked(CommandId::ByName, false);
        harness.port.page = PageConnections;
        ASSERT_TRUE(shell.Execute(CommandId::Refresh));
        ReportList& list = shell.List(ShellList::Connections);
        std::optional<std::size_t> ipv6Row;
        std::optional<std::size_t> ipv4Row;
        for (std::size_t row = 0; row < list.Count(); ++row) {
            (list.Text(row, 0).starts_with("TCPv6") ? ipv6Row : ipv4Row) = row;
        }
        ASSERT_TRUE(ipv6Row && ipv4Row);
        const std::string designedHint = shell.Commands().Info(CommandId::CloseConnection).hint;
        harness.port.panels[3].clear();

        harness.port.selectedRow = ipv6Row;
        shell.SelectionChanged(ipv6Row);
        EXPECT_EQ(shell.Commands().Enabled(CommandId::CloseConnection), closesIpv6);
        if (closesIpv6) {
            EXPECT_EQ(shell.Commands().Info(CommandId::CloseConnection).hint, designedHint);
            EXPECT_EQ(harness.port.panels[3], "");
            continue;
        }
        EXPECT_EQ(shell.Commands().Info(CommandId::CloseConnection).hint,
                  "IPv6-Verbindungen kann das System nicht trennen");
        EXPECT_EQ(harness.port.panels[3], "IPv6-Verbindungen kann das System nicht trennen");
        // The refresh keeps the row's state without saying it again over another hint.
        shell.HintShown("anderer Hinweis");
        ASSERT_TRUE(shell.Execute(CommandId::Refresh));
        EXPECT_FALSE(shell.Commands().Enabled(CommandId::CloseConnection));
        EXPECT_EQ(harness.port.panels[3], "anderer Hinweis");
        // Executing the disabled command asks nothing and closes nothing.
        EXPECT_FALSE(shell.Execute(CommandId::CloseConnection));
        EXPECT_TRUE(harness.port.messages.empty());
        EXPECT_TRUE(harness.closer->calls6.empty());

        harness.port.selectedRow = ipv4Row;
        shell.SelectionChanged(ipv4Row);
        EXPECT_TRUE(shell.Commands().Enabled(CommandId::CloseConnection));
        EXPECT_EQ(shell.Commands().Info(CommandId::CloseConnection).hint, designedHint);
    }
}

// "IPv6 anzeigen": on by default; off takes the IPv6 rows away at once and stops reading the
// IPv6 tables; on brings them back as new rows. The choice is kept in the program's own
// section of the settings file.
TEST(MainShellIpv6SwitchTest, TheSwitchShowsOrHidesTheIpv6RowsAndIsKept) {
    Tcp6EndpointRow listener;
    listener.dwLocalPort = PortField(8080);
    listener.dwState = kTcpStateListen;
    ShellHarness harness;
    harness.endpoints->PushTcp(Snapshot({Established(1, 5000)}));
    harness.endpoints->PushTcp6(Tcp6EndpointSnapshot{{listener}, false});
    MainShell& shell = harness.Create();
    shell.Commands().SetChecked(CommandId::ByName, false);
    ASSERT_TRUE(shell.Commands().Checked(CommandId::ShowIpv6));
    ASSERT_TRUE(shell.Execute(CommandId::Refresh));
    ReportList& list = shell.List(ShellList::Connections);
    const auto ipv6Rows = [&list] {
        int rows = 0;
        for (std::size_t row = 0; row < list.Count(); ++row) {
            rows += list.Text(row, 0).starts_with("TCPv6") ? 1 : 0;
        }
        return rows;
    };
    EXPECT_EQ(ipv6Rows(), 1);

    EXPECT_TRUE(shell.Execute(CommandId::ShowIpv6));
    EXPECT_FALSE(shell.Commands().Checked(CommandId::ShowIpv6));
    EXPECT_EQ(ipv6Rows(), 0);
    const int reads = harness.endpoints->tcp6Reads;
    const int udpReads = harness.endpoints->udp6Reads;
    ASSERT_TRUE(shell.Execute(CommandId::Refresh));
    // Only the usage counting reads the IPv6 TCP table, for itself.
    EXPECT_EQ(harness.endpoints->tcp6Reads, reads + 1);
    EXPECT_EQ(harness.endpoints->udp6Reads, udpReads);
    EXPECT_EQ(ipv6Rows(), 0);
    harness.Destroy();
    const IniFile file = IniFile::Load(harness.SettingsFile()).value_or(IniFile());
    EXPECT_EQ(file.ReadString("Verbindungen", "ShowIPv6", ""), "0");
    EXPECT_EQ(file.ReadString("MainForm", "ShowIPv6", "fehlt"), "fehlt");

    MainShell& again = harness.Create();
    EXPECT_FALSE(again.Commands().Checked(CommandId::ShowIpv6));
    EXPECT_TRUE(again.Execute(CommandId::ShowIpv6));
    ReportList& listAgain = again.List(ShellList::Connections);
    bool found = false;
    for (std::size_t row = 0; row < listAgain.Count(); ++row) {
        found = found || listAgain.Text(row, 0).starts_with("TCPv6");
    }
    EXPECT_TRUE(found) << "switched on, the refresh brings the IPv6 rows back";
}

// The same switch governs the IPv6 rows of the ARP, address and route pages: off takes them
// away at once, and their pages read no IPv6 table until it is on again.
TEST(MainShellIpv6SwitchTest, TheSwitchAlsoGovernsTheIpv6RowsOfTheTablePages) {
    ShellHarness harness;
    MibIpNetRow arp;
    arp.dwAddr = AddressFromOctets(10, 0, 0, 1);
    harness.tables->arpTable.rows = {arp};
    MibIpNetRow2 neighbor;
    neighbor.Address = ParseIPv6("2001:db8::1").value_or(Ipv6Bytes{});
    harness.tables->neighborTable6.rows = {neighbor};
    harness.tables->addressTable.rows = {{AddressFromOctets(10, 0, 0, 2), 1, 0, 0, 0}};
    harness.tables->addressTable6.rows = {{neighbor.Address, 1, 64}};
    MainShell& shell = harness.Create();
    const auto show = [&](int page) {
        harness.port.page = page;
        shell.PageChanged(page);
    };
    show(PageArp);
    show(PageAddresses);
    ReportList& arpList = shell.List(ShellList::Arp);
    ReportList& addressList = shell.List(ShellList::Addresses);
    ASSERT_EQ(arpList.Count(), 2u);
    ASSERT_EQ(addressList.Count(), 2u);
    EXPECT_EQ(arpList.Text(1, 0), "2001:db8::1");
    EXPECT_EQ(addressList.Text(1, 1), "/64");

    show(PageConnections);
    EXPECT_TRUE(shell.Execute(CommandId::ShowIpv6));
    EXPECT_EQ(arpList.Count(), 1u);
    EXPECT_EQ(addressList.Count(), 1u);
    EXPECT_EQ(arpList.Text(0, 0), "10.0.0.1");
    const int reads = harness.tables->neighborTable6.reads;
    show(PageArp);
    EXPECT_EQ(harness.tables->neighborTable6.reads, reads);
    EXPECT_EQ(arpList.Count(), 1u);

    show(PageConnections);
    EXPECT_TRUE(shell.Execute(CommandId::ShowIpv6));
    show(PageArp);
    ASSERT_EQ(arpList.Count(), 2u);
    EXPECT_EQ(arpList.Text(1, 0), "2001:db8::1");
}

// The statistics page shows the IPv6 counters beside the IPv4 ones while "IPv6 anzeigen" is
// on; off, their columns are hidden, the IPv4 columns have their captions without IPv6 and no
// IPv6 counter is read. The IPv6 columns of a freshly made shell follow the stored switch.
TEST(MainShellIpv6SwitchTest, TheStatisticsPageShowsTheIpv6CountersWhileTheSwitchIsOn) {
    ShellHarness harness;
    harness.statistics->ip.record.dwInReceives = 3;
    harness.statistics->ip6.record.dwInReceives = 4;
    harness.statistics->udp6.record.dwInDatagrams = 5;
    harness.statistics->icmp6.record.icmpOutStats.dwEchos = 6;
    MainShell& shell = harness.Create();
    ASSERT_TRUE(shell.Commands().Checked(CommandId::ShowIpv6));
    ReportList& ip = shell.List(ShellList::IpStatistics);
    ReportList& udp = shell.List(ShellList::UdpStatistics);
    ReportList& icmp = shell.List(ShellList::IcmpStatistics);
    ReportList& tcp = shell.List(ShellList::TcpStatistics);
    const auto captions = [](const ReportList& list) {
        std::vector<std::string> texts;
        for (int column = 0; column < static_cast<int>(list.ColumnCount()); ++column) {
            texts.push_back(list.Column(column).caption + (list.Column(column).hidden ? "-" : ""));
        }
        return texts;
    };
    const auto refreshStatistics = [&] {
        harness.port.page = PageStatistics;
        shell.PageChanged(PageStatistics);
    };
    refreshStatistics();
    EXPECT_EQ(captions(ip), (std::vector<std::string>{"IP", "IPv4", "IPv6"}));
    EXPECT_EQ(captions(udp), (std::vector<std::string>{"UDP", "IPv4", "IPv6"}));
    EXPECT_EQ(captions(icmp), (std::vector<std::string>{"ICMP", "IPv4 empfangen", "IPv4 gesendet",
                                                        "IPv6 empfangen", "IPv6 gesendet"}));
    EXPECT_EQ(captions(tcp), (std::vector<std::string>{"TCP", "Anzahl"}));
    EXPECT_EQ(ip.Text(0, 1), "3");
    EXPECT_EQ(ip.Text(0, 2), "4");
    EXPECT_EQ(udp.Text(0, 2), "5");
    EXPECT_EQ(icmp.Text(7, 4), "6");
    for (const ReportList* list : {&ip, &udp, &icmp, &tcp}) {
        EXPECT_EQ(list->Column(1).width, 100);
        EXPECT_TRUE(list->Column(1).alignRight);
    }

    ASSERT_TRUE(shell.Execute(CommandId::ShowIpv6));
    EXPECT_EQ(captions(ip), (std::vector<std::string>{"IP", "Anzahl", "IPv6-"}));
    EXPECT_EQ(captions(udp), (std::vector<std::string>{"UDP", "Anzahl", "IPv6-"}));
    EXPECT_EQ(captions(icmp), (std::vector<std::string>{"ICMP", "Empfangen", "Gesendet",
                                                        "IPv6 empfangen-", "IPv6 gesendet-"}));
    const int reads = harness.statistics->ip6.reads;
    refreshStatistics();
    EXPECT_EQ(harness.statistics->ip6.reads, reads);
    EXPECT_EQ(ip.Text(0, 1), "3");
    EXPECT_EQ(ip.Text(0, 2), "");
    harness.Destroy();

    MainShell& again = harness.Create();
    EXPECT_EQ(captions(again.List(ShellList::IpStatistics)),
              (std::vector<std::string>{"IP", "Anzahl", "IPv6-"}));
    ASSERT_TRUE(again.Execute(CommandId::ShowIpv6));
    EXPECT_EQ(captions(again.List(ShellList::IpStatistics)),
              (std::vector<std::string>{"IP", "IPv4", "IPv6"}));
}

TEST(MainShellUdpSwitchTest, TurningUdpOffTakesItsRowsAwayAtOnceOnEveryPage) {
    for (const int page : {PageConnections, PageAdapters, PageOptions}) {
        SCOPED_TRACE(page);
        ShellHarness harness;
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000)}));
        harness.endpoints->PushUdp(UdpEndpointSnapshot{
            {{0, PortField(53), 0}, {AddressFromOctets(127, 0, 0, 1), PortField(5353), 0}}, false});
        MainShell& shell = harness.Create();
        shell.Commands().SetChecked(CommandId::ByName, false);
        ASSERT_TRUE(shell.Commands().Checked(CommandId::ShowUdp));
        ASSERT_TRUE(shell.Execute(CommandId::Refresh));
        ReportList& list = shell.List(ShellList::Connections);
        ASSERT_EQ(list.Count(), 3u);
        harness.port.page = page;
        shell.PageChanged(page);
        const int udpReads = harness.endpoints->udpReads;
        const int refreshes = shell.Cycle().RefreshCount;

        EXPECT_TRUE(shell.Execute(CommandId::ShowUdp));
        EXPECT_FALSE(shell.Commands().Checked(CommandId::ShowUdp));
        ASSERT_EQ(list.Count(), 1u);
        EXPECT_EQ(list.Text(0, 0).substr(0, 3), "TCP");
        EXPECT_EQ(shell.Cycle().RefreshCount, refreshes + 1);  // the switch ends with a refresh
        if (page == PageAdapters) {
            // That refresh was the adapter page's: the rows went without a connection read.
            EXPECT_EQ(harness.endpoints->udpReads, udpReads);
        }

        // Switched on again, the next refresh of the connections brings them back as new rows.
        EXPECT_TRUE(shell.Execute(CommandId::ShowUdp));
        EXPECT_TRUE(shell.Commands().Checked(CommandId::ShowUdp));
        EXPECT_TRUE(shell.Execute(CommandId::Connections));
        EXPECT_EQ(list.Count(), 3u);
        EXPECT_TRUE(Numbered(list.Text(2, 0)));
    }
}

TEST_F(MainShellCommandsTest, TheNameSwitchRefreshesAndTurnsBack) {
    ASSERT_TRUE(Shell().Execute(CommandId::Refresh));
    const int refreshes = Shell().Cycle().RefreshCount;
    EXPECT_TRUE(Shell().Execute(CommandId::ByName));
    EXPECT_TRUE(Commands().Checked(CommandId::ByName));
    EXPECT_EQ(Shell().Cycle().RefreshCount, refreshes + 1);
    EXPECT_FALSE(Shell().Monitor().NamesChanged);
    EXPECT_TRUE(Shell().Execute(CommandId::ByName));
    EXPECT_FALSE(Commands().Checked(CommandId::ByName));
}

// A switch whose refresh could not read the socket table reaches the rows at the next refresh
// that can: "Namen auflösen" checked never leaves numbers behind.
TEST_F(MainShellCommandsTest, ASwitchSurvivesARefreshWhoseTableReadFailed) {
    const TcpEndpointSnapshot table = Snapshot({Established(7, 5000), Listening(80)});
    ASSERT_TRUE(Shell().Execute(CommandId::Refresh));
    const auto localAddress = [this] {
        const std::optional<std::size_t> row = RowWithState("HERGESTELLT");
        return row ? Connections().Text(*row, kLocalAddressColumn) : std::string("(none)");
    };
    ASSERT_EQ(localAddress(), "10.0.0.1");

    harness_.endpoints->PushTcp(std::nullopt);
    EXPECT_TRUE(Shell().Execute(CommandId::ByName));
    EXPECT_TRUE(Shell().Monitor().NamesChanged) << "cleared by a refresh that read nothing";
    harness_.endpoints->PushTcp(table);
    ASSERT_TRUE(Shell().Execute(CommandId::Refresh));
    EXPECT_FALSE(Shell().Monitor().NamesChanged);
    EXPECT_EQ(localAddress(), harness_.host->hostName);

    // The same for the all-endpoints switch: the listening port goes once a read succeeds.
    harness_.endpoints->PushTcp(std::nullopt);
    EXPECT_TRUE(Shell().Execute(CommandId::AllEndpoints));
    EXPECT_TRUE(RowWithState("ABHÖREN"));
    harness_.endpoints->PushTcp(table);
    ASSERT_TRUE(Shell().Execute(CommandId::Refresh));
    EXPECT_FALSE(RowWithState("ABHÖREN"));
    EXPECT_FALSE(Shell().Monitor().AllEndpointsChanged);
}

TEST_F(MainShellCommandsTest, ViewSwitchesOfTheConnectionPageDoNothingOnOtherPages) {
    Port().page = PageArp;
    EXPECT_FALSE(Shell().Execute(CommandId::ByName));
    EXPECT_FALSE(Shell().Execute(CommandId::AllEndpoints));
    Port().saveAnswer = "/nie/gewählt.txt";
    EXPECT_FALSE(Shell().Execute(CommandId::Save));
    EXPECT_FALSE(Shell().Execute(CommandId::SaveAs));
    EXPECT_TRUE(Port().saveQuestions.empty());
    EXPECT_FALSE(Commands().Checked(CommandId::ByName));
    EXPECT_TRUE(Commands().Checked(CommandId::AllEndpoints));
}

TEST_F(MainShellCommandsTest, ChoosingAPageRefreshesItAndTheRefreshCommandFollows) {
    ChoosePage(PageAdapters);
    EXPECT_EQ(harness_.tables->ifTable.reads, 1);
    EXPECT_EQ(Shell().Cycle().CurrentPage, PageAdapters);
    EXPECT_EQ(Port().panels[2], "NIC Tabelle");
    EXPECT_TRUE(Shell().Execute(CommandId::Refresh));
    EXPECT_EQ(harness_.tables->ifTable.reads, 2);

    // The statistics page reads every source of its lists.
    ChoosePage(PageStatistics);
    EXPECT_EQ(harness_.tables->ifTable.reads, 3);
    EXPECT_EQ(harness_.statistics->ip.reads, 1);
    EXPECT_EQ(harness_.statistics->icmp.reads, 1);
    EXPECT_EQ(harness_.statistics->tcp.reads, 1);
    EXPECT_EQ(harness_.statistics->udp.reads, 1);
    EXPECT_GT(Shell().List(ShellList::TcpStatistics).Count(), 0u);

    // The options page refreshes nothing and shows the interval and the log's name.
    const int refreshes = Shell().Cycle().RefreshCount;
    Shell().SetLogFileName("/protokolle/x/log.txt");
    Shell().SetTimerInterval(5000);
    ChoosePage(PageOptions);
    EXPECT_EQ(Shell().Cycle().RefreshCount, refreshes);
    EXPECT_EQ(Port().trackBarPosition, 5);
    EXPECT_EQ(Port().trackBarText, SecondsText(5));
    EXPECT_EQ(Port().logFileNameText, "/protokolle/x/log.txt");
    // F5 on the options page refreshes the last page refreshed, which stays behind.
    EXPECT_TRUE(Shell().Execute(CommandId::Refresh));
    EXPECT_EQ(harness_.statistics->ip.reads, 2);
    EXPECT_EQ(Port().page, PageOptions);
}

TEST_F(MainShellCommandsTest, PageCommandsShowTheirPage) {
    const struct {
        CommandId command;
        int page;
    } cases[] = {{CommandId::Arp, PageArp},
                 {CommandId::IpAddress, PageAddresses},
                 {CommandId::Nic, PageAdapters},
                 {CommandId::Route, PageRoutes},
                 {CommandId::Interface, PageStatistics},
                 {CommandId::Connections, PageConnections}};
    for (const auto& c : cases) {
        EXPECT_TRUE(Shell().Execute(c.command));
        EXPECT_EQ(Port().page, c.page);
        EXPECT_EQ(Shell().Cycle().CurrentPage, c.page);
    }
}

TEST(MainShellOptionsPageTest, ChoosingTheOptionsPageShowsTheIntervalOnTheTrackBar) {
    const struct {
        std::uint32_t interval;
        int position;
        std::uint32_t afterwards;
    } cases[] = {
        {2500, 2, 2000},
        // A bar standing where it already shows the interval leaves it as it is.
        {1500, 1, 1500},
        {500, 1, 500},
        {300000, 200, 200000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        ShellHarness harness;
        harness.Create();
        MainShell& shell = *harness.shell;
        shell.SetTimerInterval(c.interval);
        harness.port.page = PageOptions;
        shell.PageChanged(PageOptions);
        EXPECT_EQ(harness.port.trackBarPosition, c.position);
        EXPECT_EQ(harness.port.trackBarText, std::to_string(c.position) + " Sekunden");
        EXPECT_EQ(shell.TimerInterval(), c.afterwards);
    }
}

TEST_F(MainShellCommandsTest, TheTrackBarSetsTheIntervalAndTheOptionsPageRoundsIt) {
    Shell().TrackBarMoved(12);
    EXPECT_EQ(Shell().TimerInterval(), 12000u);
    EXPECT_EQ(Port().timerInterval, 12000u);
    EXPECT_EQ(Port().trackBarText, SecondsText(12));

    // An interval the bar cannot show is rounded when the page is chosen.
    Shell().SetTimerInterval(2500);
    ChoosePage(PageOptions);
    EXPECT_EQ(Port().trackBarPosition, 2);
    EXPECT_EQ(Shell().TimerInterval(), 2000u);
}

TEST_F(MainShellCommandsTest, AutomaticRefreshRunsTheTimerAndTheTickRefreshes) {
    EXPECT_TRUE(Shell().Execute(CommandId::AutoRefresh));
    EXPECT_TRUE(Commands().Checked(CommandId::AutoRefresh));
    EXPECT_TRUE(Port().timerRunning);
    Shell().ACLUpdate();  // the pass that runs before the program waits for input
    EXPECT_EQ(Port().panels[1], AutoRefreshStatusText(true));
    const int refreshes = Shell().Cycle().RefreshCount;
    Shell().TimerFired();
    EXPECT_EQ(Shell().Cycle().RefreshCount, refreshes + 1);
    EXPECT_TRUE(Port().timerRunning);
    EXPECT_TRUE(Shell().Execute(CommandId::AutoRefresh));
    EXPECT_FALSE(Port().timerRunning);
    Shell().ACLUpdate();
    EXPECT_EQ(Port().panels[1], AutoRefreshStatusText(false));
}

TEST_F(MainShellCommandsTest, ACommandHeardWhileARefreshRunsIsDropped) {
    int nested = -1;
    Port().whilePending = [&] {
        const int before = Shell().Cycle().RefreshCount;
        Shell().Execute(CommandId::Refresh);
        nested = Shell().Cycle().RefreshCount - before;
    };
    EXPECT_TRUE(Shell().Execute(CommandId::Refresh));
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(Shell().Cycle().RefreshCount, 1);
}

TEST_F(MainShellCommandsTest, AHeaderClickSortsAndShowsTheMarks) {
    ASSERT_TRUE(Shell().Execute(CommandId::Refresh));
    Port().journal.clear();
    Shell().HeaderClicked(kStatusColumn);
    EXPECT_EQ(Shell().Sorting().SortColumn(), kStatusColumn);
    EXPECT_EQ(Port().journal, std::vector<std::string>{"SortMarksChanged"});
}

TEST_F(MainShellCommandsTest, TheFrontEndsStateFollowsEveryChangeOfTheTable) {
    Port().changedCommands.clear();
    EXPECT_TRUE(Shell().Execute(CommandId::Autosave));
    EXPECT_EQ(Port().changedCommands, std::vector<CommandId>{CommandId::Autosave});
    EXPECT_TRUE(Shell().Execute(CommandId::Append));
    EXPECT_TRUE(Commands().Checked(CommandId::Append));
}

TEST_F(MainShellCommandsTest, TheHelpMenuHandsFolderFileAndFirewallSettingsToTheDesktop) {
    Port().startSucceeds = true;
    EXPECT_TRUE(Shell().Execute(CommandId::ProgramFolder));
    EXPECT_TRUE(Shell().Execute(CommandId::IniFile));
    EXPECT_TRUE(Shell().Execute(CommandId::Firewall));
    EXPECT_EQ(Port().opened,
              (std::vector<std::string>{harness_.ProgramFolder(), harness_.SettingsFile()}));
    // The first firewall program that starts is the only one started.
    EXPECT_EQ(Port().started, std::vector<std::string>{"firewall-config"});

    // None starts: each is tried once, and nothing is shown.
    Port().started.clear();
    Port().startSucceeds = false;
    EXPECT_TRUE(Shell().Execute(CommandId::Firewall));
    EXPECT_EQ(Port().started, ShellHarness::FirewallPrograms());
    EXPECT_TRUE(Port().errors.empty());
}

TEST_F(MainShellCommandsTest, TheViewMenusSwitchesCheckThemselves) {
    for (const CommandId id : {CommandId::AutoHint, CommandId::TrayIcon}) {
        SCOPED_TRACE(Commands().Info(id).name);
        const bool before = Commands().Checked(id);
        Port().changedCommands.clear();
        EXPECT_TRUE(Shell().Execute(id));
        EXPECT_EQ(Commands().Checked(id), !before);
        EXPECT_EQ(Port().changedCommands, std::vector<CommandId>{id});
        EXPECT_TRUE(Shell().Execute(id));
        EXPECT_EQ(Commands().Checked(id), before);
    }
    // Switching the tray option on while the window is shown changes nothing at once.
    Port().journal.clear();
    EXPECT_TRUE(Shell().Execute(CommandId::TrayIcon));
    EXPECT_TRUE(Shell().TrayOption());
    EXPECT_EQ(Port().journal,
              std::vector<std::string>{"CommandChanged " +
                                       std::to_string(static_cast<int>(CommandId::TrayIcon))});
}

// Both windows show the same list: the table's, made by the shell.
TEST_F(MainShellCommandsTest, TheShortcutListShowsTheRowsOfTheCommandTable) {
    EXPECT_TRUE(Shell().Execute(CommandId::ShortcutList));
    ASSERT_EQ(Port().shortcutLists.size(), 1u);
    const std::vector<ShortcutRow>& rows = Port().shortcutLists.front();
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows.front().keys, "Alt+0");
    EXPECT_EQ(rows.back().keys, "Strg+U");
    // A command's row comes from its entry alone, such as the grouped view's.
    EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                           [](const ShortcutRow& row) {
                               return row.keys == "Strg+G" &&
                                      row.function == "Nach Prozess gruppieren";
                           }),
              rows.end());
    // The save command's hint names the log file as it is now.
    for (const ShortcutRow& row : rows) {
        if (row.keys == "Strg+S") {
            EXPECT_EQ(row.longHint, Commands().Info(CommandId::Save).hint);
        }
    }
}

TEST_F(MainShellCommandsTest, TheAboutBoxNamesTheDocumentationAndItsButtonOpensIt) {
    const std::vector<std::string> places = harness_.DocumentationFiles();
    // Nowhere yet: the box names the most fitting place, and closing it opens nothing.
    EXPECT_TRUE(Shell().Execute(CommandId::About));
    ASSERT_EQ(Port().aboutBoxes.size(), 1u);
    const AboutBoxTexts& first = Port().aboutBoxes.front();
    EXPECT_EQ(first.caption, harness_.placement.caption);
    EXPECT_TRUE(first.greeting.ends_with("liegt unter\n" + places[0])) << first.greeting;
    EXPECT_EQ(first.documentationButton, "Dokumentation öffnen");
    EXPECT_TRUE(Port().opened.empty());

    // Only the second place holds the file: that one is named and opened.
    std::filesystem::create_directories(testing::Utf8PathOf(places[1]).parent_path());
    std::ofstream(testing::Utf8PathOf(places[1])) << "# Konnexa\n";
    Port().aboutAnswer = true;
    EXPECT_TRUE(Shell().Execute(CommandId::About));
    EXPECT_TRUE(Port().aboutBoxes.back().greeting.ends_with(places[1]));
    EXPECT_EQ(Port().opened, std::vector<std::string>{places[1]});
    EXPECT_EQ(Shell().DocumentationFile(), places[1]);
}

TEST_F(MainShellCommandsTest, TheConnectionPagesOptionsAreCommands) {
    ASSERT_TRUE(Commands().Checked(CommandId::HighlightChanges));
    EXPECT_TRUE(Shell().Execute(CommandId::HighlightChanges));
    EXPECT_FALSE(Commands().Checked(CommandId::HighlightChanges));
    EXPECT_FALSE(Shell().ConnectionPage().HighlightChanges());

    // The traffic columns: the page is refreshed at once to fill them. The source reads the
    // figures also while they are hidden, for the usage counting.
    Port().page = PageConnections;
    const int refreshes = Shell().Cycle().RefreshCount;
    EXPECT_TRUE(Shell().Execute(CommandId::TrafficColumns));
    EXPECT_TRUE(Commands().Checked(CommandId::TrafficColumns));
    EXPECT_TRUE(harness_.endpoints->trafficWanted);
    EXPECT_EQ(Shell().Cycle().RefreshCount, refreshes + 1);
    EXPECT_TRUE(Shell().Execute(CommandId::TrafficColumns));
    EXPECT_FALSE(Commands().Checked(CommandId::TrafficColumns));
    EXPECT_TRUE(harness_.endpoints->trafficWanted) << "the usage counting needs them";

    // The filter command takes the focus to the field, on the connection page only.
    Port().journal.clear();
    EXPECT_TRUE(Shell().Execute(CommandId::Filter));
    EXPECT_EQ(Port().journal, std::vector<std::string>{"FocusConnectionFilter"});
    Port().page = PageArp;
    Port().journal.clear();
    EXPECT_FALSE(Shell().Execute(CommandId::Filter));
    EXPECT_EQ(std::count(Port().journal.begin(), Port().journal.end(), "FocusConnectionFilter"), 0);
}

// Traffic columns that stay empty say why: in their command's hint, and at once in the status
// bar when they are switched on.
TEST_F(MainShellCommandsTest, TheTrafficHintSaysWhyTheColumnsStayEmpty) {
    const std::string ownHint = Commands().Info(CommandId::TrafficColumns).hint;
    const struct {
        TrafficAvailability availability;
        std::string hint;
    } cases[] = {
        {TrafficAvailability::NeedsAdministrator,
         "Datenverkehr: nur mit Administratorrechten verfügbar"},
        {TrafficAvailability::NotSupported, "Datenverkehr: auf diesem System nicht verfügbar"},
        {TrafficAvailability::Available, ownHint},
    };
    Port().page = PageConnections;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        harness_.endpoints->traffic = c.availability;
        Port().panels[3].clear();
        ASSERT_FALSE(Commands().Checked(CommandId::TrafficColumns));
        EXPECT_TRUE(Shell().Execute(CommandId::TrafficColumns));
        EXPECT_EQ(Commands().Info(CommandId::TrafficColumns).hint, c.hint);
        EXPECT_EQ(Port().panels[3], c.availability == TrafficAvailability::Available ? "" : c.hint);
        // Switched off, the columns say nothing in the status bar.
        Port().panels[3].clear();
        EXPECT_TRUE(Shell().Execute(CommandId::TrafficColumns));
        EXPECT_EQ(Port().panels[3], "");
    }

    // A refresh brings the hint in line with what the source says now.
    harness_.endpoints->traffic = TrafficAvailability::NeedsAdministrator;
    EXPECT_TRUE(Shell().Execute(CommandId::Refresh));
    EXPECT_EQ(Commands().Info(CommandId::TrafficColumns).hint, cases[0].hint);
    harness_.endpoints->traffic = TrafficAvailability::Available;
    EXPECT_TRUE(Shell().Execute(CommandId::Refresh));
    EXPECT_EQ(Commands().Info(CommandId::TrafficColumns).hint, ownHint);
}

// A text field keeps the keys of its own but leaves the window's shortcuts to the window.
TEST_F(MainShellCommandsTest, ATextFieldLeavesTheWindowsShortcutsToTheWindow) {
    const struct {
        KeyChord chord;
        bool windows;
    } cases[] = {
        {{KeyCtrl, 'A'}, true},
        {{KeyCtrl, 'U'}, true},
        {{KeyCtrl, 'K'}, true},
        {{KeyCtrl, 'F'}, true},
        {{KeyNoModifier, KeyF1 + 4}, true},
        {{KeyCtrl, 'C'}, false},
        {{KeyCtrl, 'V'}, false},
        {{KeyCtrl, 'Z'}, false},
        {{KeyNoModifier, KeyHome}, false},
        {{KeyShift, KeyEnd}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shell().IsWindowShortcut(c.chord), c.windows) << ShortcutText(c.chord);
    }
}

}  // namespace
}  // namespace konnexa

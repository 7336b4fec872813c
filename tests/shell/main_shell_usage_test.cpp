/*
 * Checks how the main shell counts each program's traffic from TCP snapshots on whichever page is
 * shown, keeps it in the usage database once a minute and when the shell is destroyed, reports an
 * unusable database once, fills the Verbrauch page and writes back the retention setting. Create
 * maps process kCurl to /usr/bin/curl and ties both the shell's wall clock and the monitor's clock
 * to now_, so each test sets time by hand. Refresh and Tick each queue one TCP and one empty TCP6
 * snapshot and advance now_ by one second before the shell reads them, so the rates are per
 * second. Kept reads the database back through a store of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/usage_page.h"
#include "shell/window_usage.h"
#include "shell_harness.h"
#include "support/ini_file.h"
#include "usage/sqlite_database.h"
#include "usage/usage_store.h"

namespace konnexa {
namespace {

using testing::FakeProcessSource;

// Owning process id given to every row built by Connection; Create registers it under the program
// path that the counts are keyed by.
constexpr std::uint32_t kCurl = 900;
constexpr UsageMoment kStart = 1797422400;  // 2026-12-16 12:00 UTC

// The local port doubles as the socket id, which lets socket 5001 match the ConnectionEnd pushed
// in the first test.
TcpEndpointRow Connection(std::uint16_t localPort, std::uint64_t sent, std::uint64_t received) {
    TcpEndpointRow row = testing::Established(1, localPort);
    row.dwOwningPid = kCurl;
    row.socketId = localPort;
    row.trafficKnown = true;
    row.bytesSent = sent;
    row.bytesReceived = received;
    return row;
}

class MainShellUsageTest : public ::testing::Test {
protected:
    MainShell& Create() {
        harness_.platform.processes = std::make_unique<FakeProcessSource>();
        static_cast<FakeProcessSource&>(*harness_.platform.processes)
            .Add(kCurl, {"curl", "/usr/bin/curl"});
        MainShell& shell = harness_.Create();
        // Both clocks can only be set once harness_.Create has made the shell, and both read now_
        // when called, so later changes to now_ take effect.
        shell.wallClock = [this] {
            return std::chrono::system_clock::from_time_t(static_cast<std::time_t>(now_));
        };
        // The monitor clock counts milliseconds, so one Refresh step is 1000 on it.
        shell.Monitor().clock = [this] { return now_ * 1000; };
        return shell;
    }
    MainShell& Shell() { return *harness_.shell; }

    // A refresh of the connection page with these connections, a second after the last.
    void Refresh(std::vector<TcpEndpointRow> rows) {
        harness_.endpoints->PushTcp(TcpEndpointSnapshot{std::move(rows), true});
        harness_.endpoints->PushTcp6(Tcp6EndpointSnapshot{{}, true});
        // now_ advances before the command runs, so each snapshot is read one second after the
        // previous one.
        ++now_;
        ASSERT_TRUE(Shell().Execute(CommandId::Connections));
    }
    // A tick of the sample timer while the tables hold these connections.
    void Tick(std::vector<TcpEndpointRow> rows) {
        harness_.endpoints->PushTcp(TcpEndpointSnapshot{std::move(rows), true});
        harness_.endpoints->PushTcp6(Tcp6EndpointSnapshot{{}, true});
        ++now_;
        Shell().SampleTimerFired();
    }

    // What the database holds of a program over the whole day.
    UsageAmount Kept(const std::string& program) const {
        // A separate read-only store on the same file sees only what the shell has already
        // written, not what it still holds in memory.
        UsageStoreOptions options;
        options.path = harness_.UsageDatabase();
        options.readOnly = true;
        UsageStore store(options);
        UsageAmount sum;
        // The range from 0 to twice kStart covers every moment these tests write. A failed query
        // yields no totals, and a missing program gives an empty UsageAmount.
        const std::vector<UsageTotal> totals =
            store.Totals(0, kStart * 2, std::nullopt).value_or(std::vector<UsageTotal>{});
        for (const UsageTotal& total : totals) {
            if (total.program == program) {
                sum = total.amount;
            }
        }
        return sum;
    }

    testing::ShellHarness harness_;
    UsageMoment now_ = kStart;
};

TEST_F(MainShellUsageTest, TheWindowCountsOnEveryPageAndKeepsItOnceAMinuteAndAtTheEnd) {
    Create();
    ASSERT_NE(Shell().Usage(), nullptr);
    // Open when the window starts: only what it moves from then on counts.
    Refresh({Connection(5000, 10'000, 1'000)});
    Refresh({Connection(5000, 12'000, 1'500)});
    const auto counted = [this] {
        const auto usage = Shell().Usage()->Counter().Program("/usr/bin/curl");
        return usage ? std::pair(usage->bytesSent, usage->bytesReceived)
                     : std::pair<std::uint64_t, std::uint64_t>(0, 0);
    };
    EXPECT_EQ(counted(), (std::pair<std::uint64_t, std::uint64_t>(2'000, 500)));

    // On another page the sample timer counts, and the connection's end is counted to its last
    // byte although the list never showed it again.
    harness_.port.page = PageArp;
    ASSERT_TRUE(Shell().Execute(CommandId::Arp));
    // The tick that follows a refresh of the list leaves the counting to it.
    const int reads = harness_.endpoints->tcpReads;
    Shell().SampleTimerFired();
    EXPECT_EQ(harness_.endpoints->tcpReads, reads);
    // Socket 5001 is first seen here with 400 sent, and socket 5000 adds 1000 sent, bringing curl
    // to 3000/500.
    Tick({Connection(5000, 13'000, 1'500), Connection(5001, 400, 40)});
    ConnectionEnd end;
    end.socketId = 5001;
    end.bytesSent = 1'400;
    end.bytesReceived = 40;
    // The end record carries socket 5001's final figures. With the next tick curl reaches 3000 +
    // 1400 = 4400 sent and 500 + 40 = 540 received, so all of a connection first seen after the
    // start counts.
    static_cast<testing::FakeConnectionEndSource&>(*harness_.platform.connectionEnds).Push(end);
    Tick({Connection(5000, 13'000, 1'500)});
    EXPECT_EQ(counted(), (std::pair<std::uint64_t, std::uint64_t>(4'400, 540)));
    EXPECT_EQ(Kept("/usr/bin/curl"), (UsageAmount{})) << "written once a minute";

    Refresh({Connection(5000, 13'000, 1'500)});
    Shell().SampleTimerFired();
    // Jumping a minute makes the next refresh count 1000/100 more and write: 4400 + 1000 = 5400
    // and 540 + 100 = 640.
    now_ += 60;
    Refresh({Connection(5000, 14'000, 1'600)});
    EXPECT_EQ(Kept("/usr/bin/curl"), (UsageAmount{5'400, 640}));
    Refresh({Connection(5000, 15'000, 1'600)});
    // Destroying the shell writes the 1000 sent since the last write, giving 6400/640.
    harness_.Destroy();
    EXPECT_EQ(Kept("/usr/bin/curl"), (UsageAmount{6'400, 640}));
    EXPECT_TRUE(harness_.port.errors.empty());
}

TEST_F(MainShellUsageTest, TheTrafficFiguresStayOnWhileCountingWhateverTheColumns) {
    Create();
    ASSERT_FALSE(Shell().Commands().Checked(CommandId::TrafficColumns));
    // The endpoint source is asked for traffic figures from the start and after each of two
    // toggles, so with the columns both hidden and shown.
    EXPECT_TRUE(harness_.endpoints->trafficWanted);
    for (int toggle = 0; toggle < 2; ++toggle) {
        Shell().Execute(CommandId::TrafficColumns);
        EXPECT_TRUE(harness_.endpoints->trafficWanted);
    }
    // Counted with the columns hidden.
    Refresh({Connection(5000, 0, 0)});
    Refresh({Connection(5000, 300, 30)});
    EXPECT_EQ(Shell().Usage()->Counter().Program("/usr/bin/curl")->bytesSent, 300u);
}

TEST_F(MainShellUsageTest, TheDatabasesMessageIsShownOnceOnTheErrorDisplay) {
    std::filesystem::create_directories(
        std::filesystem::path(harness_.UsageDatabase()).parent_path());
    {
        // A user_version of 99 makes the store refuse the file, so this run keeps nothing.
        SqliteDatabase newer(harness_.UsageDatabase(), false, true);
        newer.Execute("PRAGMA user_version = 99");
    }
    Create();
    // Three refreshes a minute apart each reach a write, yet the error display gets only one
    // message.
    for (int minute = 0; minute < 3; ++minute) {
        Refresh({Connection(5000, 100u * minute, 0)});
        now_ += 60;
    }
    ASSERT_EQ(harness_.port.errors.size(), 1u);
    EXPECT_NE(harness_.port.errors[0].find("neueren Version"), std::string::npos);
    harness_.port.page = PageUsage;
    Shell().PageChanged(PageUsage);
    const std::vector<std::string> hints = Shell().UsagePageModel().Hints();
    EXPECT_NE(std::find(hints.begin(), hints.end(),
                        "Der Verbrauch wird in diesem Lauf nicht gespeichert."),
              hints.end());
}

TEST_F(MainShellUsageTest, ThePageVerbrauchIsRefreshedLikeTheOtherPagesAndDrawnFromTheModel) {
    Create();
    Refresh({Connection(5000, 0, 0)});
    Refresh({Connection(5000, 2'000, 500)});

    harness_.port.page = PageUsage;
    // Changing to the page counts as one refresh of the cycle, as it does for the other pages.
    const int refreshes = Shell().Cycle().RefreshCount;
    Shell().PageChanged(PageUsage);
    EXPECT_EQ(Shell().Cycle().RefreshCount, refreshes + 1);
    EXPECT_EQ(Shell().Cycle().CurrentPage, PageUsage);
    EXPECT_EQ(harness_.port.usagePageChanges, 1);
    EXPECT_EQ(harness_.port.StatusPanel(2), "Verbrauch");
    // What is not yet written counts as well; the rate is that of the last two refreshes.
    ASSERT_EQ(Shell().UsagePageModel().Rows().size(), 1u);
    const UsagePageRow& row = Shell().UsagePageModel().Rows()[0];
    // The rates come from the 2000/500 moved between two refreshes a second apart. Each of the
    // three amount cells shows 2000 + 500 = 2,5 kB, none of it written yet.
    EXPECT_EQ(row.cells, (std::vector<std::string>{"/usr/bin/curl", "2,0 kB/s", "500 B/s", "2,5 kB",
                                                   "2,5 kB", "2,5 kB"}));
    UsageAmount hours;
    for (const UsageBar& bar : Shell().UsagePageModel().HoursChart().bars) {
        hours.bytesSent += bar.amount.bytesSent;
        hours.bytesReceived += bar.amount.bytesReceived;
    }
    EXPECT_EQ(hours, (UsageAmount{2'000, 500}));

    // The timer refreshes it while it is shown; the list is not refreshed, the ticks count.
    Shell().SampleTimerFired();
    Tick({Connection(5000, 3'000, 500)});
    Shell().TimerFired();
    EXPECT_EQ(harness_.port.usagePageChanges, 2);
    EXPECT_EQ(Shell().UsagePageModel().Rows()[0].cells[3], "3,5 kB");

    // Sorting and choosing a program each redraw the page once, taking the count from 2 to 4.
    Shell().UsageHeaderClicked(UsageColumn::Program);
    EXPECT_EQ(Shell().UsagePageModel().SortColumn(), UsageColumn::Program);
    Shell().UsageProgramChosen("/usr/bin/curl");
    EXPECT_EQ(Shell().UsagePageModel().HoursChart().title, "Heute je Stunde: /usr/bin/curl");
    EXPECT_EQ(harness_.port.usagePageChanges, 4);
}

TEST_F(MainShellUsageTest, HowLongTheUsageIsKeptIsASettingOfItsOwnSection) {
    const struct {
        const char* file;
        int written;
    } cases[] = {
        {"[Verbrauch]\nKeepDays=30\n", 30},
        {"[Verbrauch]\nKeepDays=0\n", 400},
        {"[Verbrauch]\nKeepDays=abc\n", 400},
    };
    // Each case rewrites the settings file and then runs a full Create and Destroy, so the check
    // sees what the shell wrote back: 30 stays, while 0 and a non-number become 400.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::create_directories(
            std::filesystem::path(harness_.SettingsFile()).parent_path());
        std::ofstream(harness_.SettingsFile(), std::ios::binary | std::ios::trunc) << c.file;
        Create();
        harness_.Destroy();
        const IniFile file = IniFile::Load(harness_.SettingsFile()).value_or(IniFile());
        EXPECT_EQ(file.ReadInteger("Verbrauch", "KeepDays", -1), c.written);
        EXPECT_FALSE(file.Value("MainForm", "KeepDays"));
    }
}

}  // namespace
}  // namespace konnexa

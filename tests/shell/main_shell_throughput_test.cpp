// The throughput graph's sampling in the shell: its timer, the adapters it offers, the graph of
// one adapter or of all with the choice kept in the settings, and the tray icon's rates while
// the window is hidden.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "shell_harness.h"
#include "support/ini_file.h"

namespace konnexa {
namespace {

using testing::Established;
using testing::ShellHarness;
using testing::Snapshot;
using testing::Utf8PathOf;

// Builds an interface table row with the given index and 32-bit octet counters. The description is
// copied without a terminator and its length is stored in dwDescrLen, so an empty name gives
// length 0.
MibIfRow Adapter(std::uint32_t index, const char* name, std::uint32_t in, std::uint32_t out) {
    MibIfRow row;
    row.dwIndex = index;
    row.dwInOctets = in;
    row.dwOutOctets = out;
    row.dwDescrLen = static_cast<std::uint32_t>(std::strlen(name));
    std::memcpy(row.bDescr.data(), name, row.dwDescrLen);
    return row;
}

class MainShellThroughputTest : public ::testing::Test {
protected:
    MainShellThroughputTest() {
        harness_.endpoints->PushTcp(Snapshot({Established(7, 5000)}));
        harness_.endpoints->PushUdp(UdpEndpointSnapshot{{}, false});
        harness_.Create();
        // The sampling clock is replaced so time moves only as the test says, starting from
        // 50,000.
        Shell().sampleClock = [this] { return now_; };
    }

    MainShell& Shell() { return *harness_.shell; }
    testing::FakeWindowPort& Port() { return harness_.port; }

    // One tick of the sampling timer a second after the last, with these counters.
    void Tick(std::vector<MibIfRow> adapters) {
        // One second on the test clock, so a counter rise of 4000 reads as 4,0 kB/s.
        now_ += 1000;
        harness_.tables->ifTable.rows = std::move(adapters);
        Shell().SampleTimerFired();
    }

    // Ends the program as the window's end does and starts it again, with this settings file
    // put in place in between.
    void Restart(const std::optional<std::string>& settings = std::nullopt) {
        harness_.Destroy();
        if (settings) {
            // The given file is written after Destroy, so it overwrites what the shell wrote at
            // its end before Create reads it.
            std::ofstream(Utf8PathOf(harness_.SettingsFile()), std::ios::binary) << *settings;
        }
        harness_.Create();
        // Create makes a new shell, so the test clock is set on it again.
        Shell().sampleClock = [this] { return now_; };
    }
    IniFile SettingsFile() const {
        std::optional<IniFile> file = IniFile::Load(Utf8PathOf(harness_.SettingsFile()));
        EXPECT_TRUE(file);
        return file ? *file : IniFile();
    }

    ShellHarness harness_;
    std::int64_t now_ = 50'000;
};

TEST_F(MainShellThroughputTest, SamplesOnceASecondFromTheStartUntilTheEnd) {
    // Sampling runs every 1000 ms from Create; Destroy sets the period to 0.
    EXPECT_EQ(Port().samplePeriod, 1000u);
    Tick({Adapter(1, "eth0", 0, 0)});
    Tick({Adapter(1, "eth0", 4000, 1000)});
    // Each reading marks the graph changed, even the first, which has no rate yet.
    EXPECT_EQ(Port().throughputChanges, 2);
    const ThroughputGraphLayout layout = Shell().GraphLayout(300, 100);
    EXPECT_EQ(layout.receivedText, "Empfangen: 4,0 kB/s, Spitze 4,0 kB/s");
    EXPECT_EQ(layout.sentText, "Gesendet: 1,0 kB/s, Spitze 1,0 kB/s");
    ASSERT_EQ(layout.received.size(), 1u);
    // A 4 kB/s peak gives a scale up to 5 kB/s. y is 100 minus 4/5 of 100, which is 20, and x 299
    // is the rightmost of 300 columns.
    EXPECT_EQ(layout.received[0].back(), (GraphPoint{299, 20})) << "4 kB/s on a scale to 5 kB/s";

    harness_.Destroy();
    EXPECT_EQ(Port().samplePeriod, 0u);
}

TEST_F(MainShellThroughputTest, OffersEachAdapterAndFallsBackToAllWhenTheChosenOneGoes) {
    Tick({Adapter(1, "eth0", 0, 0), Adapter(2, "wlan0", 0, 0)});
    Tick({Adapter(1, "eth0", 1000, 0), Adapter(2, "wlan0", 3000, 0)});
    // The first entry stands for all adapters, followed by each adapter's description in table
    // order.
    EXPECT_EQ(Shell().GraphChoices(), (std::vector<std::string>{"Alle Adapter", "eth0", "wlan0"}));
    EXPECT_EQ(Shell().GraphChoice(), 0);
    // All adapters sum their rises: 1000 plus 3000 gives 4,0 kB/s.
    EXPECT_EQ(Shell().GraphLayout(300, 100).receivedText, "Empfangen: 4,0 kB/s, Spitze 4,0 kB/s");

    const int changes = Port().throughputChanges;
    Shell().GraphChoiceMade(2);
    EXPECT_EQ(Port().throughputChanges, changes + 1) << "the window draws the new choice";
    EXPECT_EQ(Shell().GraphChoice(), 2);
    EXPECT_EQ(Shell().GraphLayout(300, 100).receivedText, "Empfangen: 3,0 kB/s, Spitze 3,0 kB/s");

    Tick({Adapter(1, "eth0", 2000, 0)});
    // With wlan0 missing, the list shrinks and the choice falls back to all adapters. eth0 rose by
    // 1000, and the 4,0 kB/s peak of the all-adapters graph remains.
    EXPECT_EQ(Shell().GraphChoices(), (std::vector<std::string>{"Alle Adapter", "eth0"}));
    EXPECT_EQ(Shell().GraphChoice(), 0) << "wlan0 is gone";
    EXPECT_EQ(Shell().GraphLayout(300, 100).receivedText, "Empfangen: 1,0 kB/s, Spitze 4,0 kB/s");

    Tick({Adapter(1, "eth0", 3000, 0), Adapter(2, "wlan0", 4000, 0)});
    // The chosen name is remembered, so its return restores choice 2.
    EXPECT_EQ(Shell().GraphChoice(), 2) << "wlan0 is back, and still the one chosen";

    Shell().GraphChoiceMade(7);  // out of range: all adapters
    EXPECT_EQ(Shell().GraphChoice(), 0);
    Tick({Adapter(1, "eth0", 3000, 0), Adapter(2, "wlan0", 4000, 0)});
    // After an explicit choice of all adapters, wlan0 being present no longer brings it back.
    EXPECT_EQ(Shell().GraphChoice(), 0);
}

TEST_F(MainShellThroughputTest, OfTwoAdaptersOfOneNameOrOneWithoutTheChosenOneStays) {
    // Two adapters share the name eth0 and one has no description; choice 2 means the second eth0.
    Tick({Adapter(1, "eth0", 0, 0), Adapter(2, "eth0", 0, 0), Adapter(3, "", 0, 0)});
    Shell().GraphChoiceMade(2);
    Tick({Adapter(1, "eth0", 1000, 0), Adapter(2, "eth0", 3000, 0), Adapter(3, "", 0, 0)});
    EXPECT_EQ(Shell().GraphChoice(), 2);
    // 3000 is the second eth0's rise alone.
    EXPECT_EQ(Shell().GraphLayout(300, 100).receivedText, "Empfangen: 3,0 kB/s, Spitze 3,0 kB/s");

    Shell().GraphChoiceMade(3);
    Tick({Adapter(1, "eth0", 2000, 0), Adapter(2, "eth0", 3000, 0), Adapter(3, "", 7000, 0)});
    EXPECT_EQ(Shell().GraphChoice(), 3) << "no name to keep, but the one chosen in this run";
    // The unnamed adapter rose by 7000 in one second.
    EXPECT_EQ(Shell().GraphLayout(300, 100).receivedText, "Empfangen: 7,0 kB/s, Spitze 7,0 kB/s");
}

TEST_F(MainShellThroughputTest, TheChosenAdapterIsShownAgainAfterARestart) {
    Tick({Adapter(1, "eth0", 0, 0), Adapter(2, "wlan0", 0, 0)});
    Shell().GraphChoiceMade(2);
    Restart();
    IniFile file = SettingsFile();
    // The choice is stored by description in its own Durchsatz section, not in MainForm.
    EXPECT_EQ(file.Value("Durchsatz", "Adapter"), "wlan0");
    EXPECT_EQ(file.ReadString("MainForm", "Adapter", "fehlt"), "fehlt");
    ASSERT_FALSE(file.SectionNames().empty());
    EXPECT_EQ(file.SectionNames().back(), "MainForm") << "the window's section stays the last";

    // Before any reading there is no adapter list, so the choice shows all adapters.
    EXPECT_EQ(Shell().GraphChoice(), 0) << "no reading yet";
    const int changes = Port().throughputChanges;
    // Adapters may be numbered anew after a restart: the name finds the chosen one.
    Tick({Adapter(4, "eth0", 0, 0), Adapter(9, "wlan0", 0, 0)});
    // The second reading gives rates: wlan0 rose by 5000.
    Tick({Adapter(4, "eth0", 1000, 0), Adapter(9, "wlan0", 5000, 0)});
    EXPECT_GT(Port().throughputChanges, changes) << "the window shows the choice";
    EXPECT_EQ(Shell().GraphChoice(), 2);
    EXPECT_EQ(Shell().GraphLayout(300, 100).receivedText, "Empfangen: 5,0 kB/s, Spitze 5,0 kB/s");

    // Chosen back to all adapters, the section stays and says so.
    Shell().GraphChoiceMade(0);
    // Choosing all adapters stores an empty name, and the section is still written.
    Restart();
    file = SettingsFile();
    EXPECT_EQ(file.Value("Durchsatz", "Adapter"), "");
    Tick({Adapter(4, "eth0", 0, 0), Adapter(9, "wlan0", 0, 0)});
    EXPECT_EQ(Shell().GraphChoice(), 0);
}

// An adapter that is not there at the start leaves the graph on all adapters, but stays the
// choice: kept in the settings, and shown once it appears, until the person chooses another.
TEST_F(MainShellThroughputTest, AnAdapterAwayAtTheStartStaysChosenUntilAnotherIs) {
    // A file with a foreign section first and usb0 chosen, an adapter missing at the first
    // reading.
    Restart(
        "[Eigenes]\r\nA=1\r\n\r\n[Durchsatz]\r\nAdapter=usb0\r\n\r\n"
        "[MainForm]\r\nShowUDP=1\r\n");
    Tick({Adapter(1, "eth0", 0, 0)});
    EXPECT_EQ(Shell().GraphChoices(), (std::vector<std::string>{"Alle Adapter", "eth0"}));
    EXPECT_EQ(Shell().GraphChoice(), 0);

    Restart();
    // The end writes usb0 back although it never appeared, keeping the file's section order.
    EXPECT_EQ(SettingsFile().Value("Durchsatz", "Adapter"), "usb0");
    EXPECT_EQ(SettingsFile().SectionNames(),
              (std::vector<std::string>{"Eigenes", "Durchsatz", "MainForm"}));
    Tick({Adapter(1, "eth0", 0, 0)});
    Tick({Adapter(1, "eth0", 0, 0), Adapter(3, "usb0", 0, 0)});
    // The adapters are listed as eth0, then usb0, so usb0 is choice 2.
    EXPECT_EQ(Shell().GraphChoice(), 2) << "usb0 came";

    Shell().GraphChoiceMade(1);
    Restart();
    // Choosing another adapter replaces the stored usb0.
    EXPECT_EQ(SettingsFile().Value("Durchsatz", "Adapter"), "eth0");
}

TEST_F(MainShellThroughputTest, AMissingOrBrokenChoiceShowsAllAdapters) {
    struct Case {
        const char* settings;
        int choice;
    };
    // Only the last case finds wlan0, because section and key names match in any letter case and
    // blanks around the value are trimmed. An empty, missing or partial value, raw bytes, or a key
    // under MainForm give choice 0.
    const Case cases[] = {
        {"[Durchsatz]\r\n", 0},
        {"[Durchsatz]\r\nAdapter=\r\n", 0},
        {"[Durchsatz]\r\nAdapter\r\n", 0},
        {"[Durchsatz]\r\nAdapter=wlan\r\n", 0},
        {"[Durchsatz]\r\nAdapter=\xff\xfe\x01\r\n", 0},
        {"[MainForm]\r\nAdapter=wlan0\r\n", 0},
        {"[durchsatz]\r\nadapter =  wlan0  \r\n", 2},
    };
    for (const Case& test : cases) {
        Restart(std::string(test.settings));
        Tick({Adapter(1, "eth0", 0, 0), Adapter(2, "wlan0", 0, 0)});
        EXPECT_EQ(Shell().GraphChoice(), test.choice) << test.settings;
    }
}

TEST_F(MainShellThroughputTest, AFailedReadIsNoErrorAndTheNextReadingStartsAfresh) {
    Tick({Adapter(1, "eth0", 0, 0)});
    // A nonzero result makes the table read fail for this tick.
    harness_.tables->ifTable.result = 5;
    Tick({Adapter(1, "eth0", 1000, 0)});
    // The failed read shows no error in the window.
    EXPECT_TRUE(Port().errors.empty());
    harness_.tables->ifTable.result = 0;
    // After the failure there is no earlier reading to subtract, so 900,000 gives no rate and the
    // history starts anew with a peak of 0.
    Tick({Adapter(1, "eth0", 900'000, 0)});
    EXPECT_EQ(Shell().GraphLayout(300, 100).receivedText, "Empfangen: 0 B/s, Spitze 0 B/s")
        << "no rate spans the failed read";
    Tick({Adapter(1, "eth0", 902'000, 0)});
    // 902,000 minus 900,000 over one second gives 2,0 kB/s.
    EXPECT_EQ(Shell().GraphLayout(300, 100).receivedText, "Empfangen: 2,0 kB/s, Spitze 2,0 kB/s");
}

TEST_F(MainShellThroughputTest, HiddenInTheTrayTheTooltipCarriesTheRatesAndTheGraphPauses) {
    Tick({Adapter(1, "eth0", 0, 0)});
    Tick({Adapter(1, "eth0", 1000, 0)});
    // The test needs the tray option on. It is executed only when off, since Execute flips it.
    if (!Shell().TrayOption()) {
        ASSERT_TRUE(Shell().Execute(CommandId::TrayIcon));
    }
    Shell().Minimized();
    // While hidden the period is 3000 ms. The two extra seconds added below plus Tick's own second
    // match it.
    EXPECT_EQ(Port().samplePeriod, 3000u) << "hidden, the readings come less often";
    EXPECT_EQ(Port().trayToolTip, "Konnexa");

    const int changes = Port().throughputChanges;
    now_ += 2000;
    Tick({Adapter(1, "eth0", 1'000'000, 0)});
    EXPECT_EQ(Port().trayToolTip, "Konnexa") << "one reading of its own names no rate yet";
    now_ += 2000;
    // Rates over 3 seconds: received 300,000 / 3 = 100 kB/s, sent 30,000 / 3 = 10 kB/s.
    Tick({Adapter(1, "eth0", 1'300'000, 30'000)});
    EXPECT_EQ(Port().trayToolTip, "Konnexa – empfangen 100 kB/s, gesendet 10 kB/s");
    EXPECT_EQ(Port().throughputChanges, changes) << "the graph is not drawn while hidden";

    // Clicking the tray shows the window again and brings back the 1000 ms period.
    Shell().TrayClicked();
    EXPECT_EQ(Port().samplePeriod, 1000u);
    Tick({Adapter(1, "eth0", 1'400'000, 30'000)});
    const ThroughputGraphLayout layout = Shell().GraphLayout(300, 100);
    // The rise from 1,300,000 to 1,400,000 is not counted, because the first reading after the
    // hidden time starts a new stretch. The rate is therefore 0, and the 1,0 kB/s peak dates from
    // before hiding.
    EXPECT_EQ(layout.receivedText, "Empfangen: 0 B/s, Spitze 1,0 kB/s")
        << "the graph's history does not span the hidden time";
    Tick({Adapter(1, "eth0", 1'401'000, 30'000)});
    // The next reading draws its rate in a second series, leaving a gap for the hidden time.
    EXPECT_EQ(Shell().GraphLayout(300, 100).received.size(), 2u) << "a gap where it was hidden";
}

}  // namespace
}  // namespace konnexa

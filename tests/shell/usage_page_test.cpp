/*
 * Tests UsagePage, which turns UsagePageFacts into table rows, two bar charts and hints. The facts
 * hold live rates, per-period totals, hourly and daily amounts, and flags. Update rebuilds
 * everything from the facts but keeps the sort chosen by HeaderClicked and the program chosen by
 * ChooseProgram. An amount is a pair whose first part is the bytes sent, and a cell shows the
 * pair's sum in German units. The charts place their bars by local hour and day starts, so the
 * expected bars depend on the time zone set in each test.
 */
#include "shell/usage_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixed_collator.h"
#include "usage/time_zone.h"
#include "usage/usage_delta.h"
#include "usage/usage_periods.h"

namespace konnexa {
namespace {

using testing::TimeZone;

// Bar 13 of the hour chart and bar 15 of the day chart, used below, follow from this moment in
// kWinterZone.
constexpr UsageMoment kNow = 1797422400;  // 2026-12-16 12:00 UTC, 13:00 in Berlin
// Berlin's zone in winter.
constexpr const char* kWinterZone = "CET-1";

// The arguments follow the field order of ProgramPeriodUsage: program, today, week, month.
ProgramPeriodUsage Periods(std::string program, UsageAmount today, UsageAmount week,
                           UsageAmount month) {
    return {std::move(program), today, week, month};
}

// The live entries and the period entries overlap only in curl and the system entry, giving four
// programs. There are no hour or day amounts, so the charts stay empty.
UsagePageFacts Facts() {
    UsagePageFacts facts;
    facts.now = kNow;
    facts.live = {{"/usr/bin/curl", 0, 0, 1500, 250, 0, 0},
                  {std::string(kUsageProgramSystem), 0, 0, 0, 9000, 0, 0},
                  {"/usr/bin/wget", 0, 0, 20, 10, 0, 0}};
    facts.periods = {
        Periods("/usr/bin/curl", {1'200'000, 34'000}, {2'000'000, 100'000}, {2'000'000, 100'000}),
        Periods(std::string(kUsageProgramUnassigned), {0, 0}, {700, 0}, {5'000'000, 0}),
        Periods(std::string(kUsageProgramSystem), {100, 100}, {100, 100}, {100, 100}),
    };
    return facts;
}

// Column 0 holds each row's caption, which the sort tests compare.
std::vector<std::string> Captions(const UsagePage& page) {
    std::vector<std::string> captions;
    for (const UsagePageRow& row : page.Rows()) {
        captions.push_back(row.cells[0]);
    }
    return captions;
}

TEST(UsagePage, EachProgramHasARowWithItsRatesAndPeriodsInGermanUnits) {
    const TimeZone zone(kWinterZone);
    const FixedCollator collator;
    UsagePage page(collator);
    EXPECT_TRUE(page.Rows().empty());
    page.Update(Facts());

    const std::vector<ReportColumn> columns = UsagePage::Columns();
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(kUsageColumnCount));
    EXPECT_EQ(columns[0].caption, "Programm");
    EXPECT_FALSE(columns[0].alignRight);
    EXPECT_EQ(columns[1].caption, "Jetzt gesendet");
    EXPECT_EQ(columns[5].caption, "Dieser Monat");
    EXPECT_TRUE(columns[5].alignRight);

    // At first by this month's bytes, most first.
    ASSERT_EQ(page.Rows().size(), 4u);
    const auto cells = [&page](std::size_t row) { return page.Rows()[row].cells; };
    // Each cell sums a pair: curl's today {1200000, 34000} is 1234000, shown as 1,2 MB, and its
    // week of 2100000 as 2,1 MB. The system's {100, 100} gives 200 B.
    EXPECT_EQ(cells(0), (std::vector<std::string>{"nicht zugeordnet", "0 B/s", "0 B/s", "0 B",
                                                  "700 B", "5,0 MB"}));
    EXPECT_EQ(cells(1), (std::vector<std::string>{"/usr/bin/curl", "1,5 kB/s", "250 B/s", "1,2 MB",
                                                  "2,1 MB", "2,1 MB"}));
    EXPECT_EQ(cells(2), (std::vector<std::string>{"System / unbekannt", "0 B/s", "9,0 kB/s",
                                                  "200 B", "200 B", "200 B"}));
    // A program that moves now but has nothing kept yet.
    EXPECT_EQ(cells(3),
              (std::vector<std::string>{"/usr/bin/wget", "20 B/s", "10 B/s", "0 B", "0 B", "0 B"}));
    // The program field keeps the raw name and today keeps the unsummed pair, apart from the
    // display text.
    EXPECT_EQ(page.Rows()[1].program, "/usr/bin/curl");
    EXPECT_EQ(page.Rows()[1].today, (UsageAmount{1'200'000, 34'000}));
}

TEST(UsagePage, SortsByEachColumnAndTurnsTheOrderRoundOnASecondClick) {
    const TimeZone zone(kWinterZone);
    const FixedCollator collator;
    UsagePage page(collator);
    page.Update(Facts());
    const std::string curl = "/usr/bin/curl";
    const std::string wget = "/usr/bin/wget";
    const std::string system = "System / unbekannt";
    const std::string unassigned = "nicht zugeordnet";
    // A first click sorts descending, except on Program, which starts ascending. Equal values fall
    // back to caption order, as for unassigned and system, which both send 0.
    const struct {
        UsageColumn column;
        std::vector<std::string> order;
    } cases[] = {
        {UsageColumn::Program, {curl, wget, unassigned, system}},
        {UsageColumn::SentRate, {curl, wget, unassigned, system}},
        // Ties stand by their captions.
        {UsageColumn::ReceivedRate, {system, curl, wget, unassigned}},
        {UsageColumn::Today, {curl, system, wget, unassigned}},
        {UsageColumn::Week, {curl, unassigned, system, wget}},
        {UsageColumn::Month, {unassigned, curl, system, wget}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.column));
        page.HeaderClicked(c.column);
        EXPECT_EQ(page.SortColumn(), c.column);
        EXPECT_EQ(page.SortDescending(), c.column != UsageColumn::Program);
        EXPECT_EQ(Captions(page), c.order);
        // A second click on the same column reverses the direction. Only the Program case checks
        // the full reversed order; the others check that the old first row now comes last.
        page.HeaderClicked(c.column);
        EXPECT_EQ(page.SortDescending(), c.column == UsageColumn::Program);
        if (c.column == UsageColumn::Program) {
            EXPECT_EQ(Captions(page), (std::vector<std::string>{system, unassigned, wget, curl}));
        } else {
            EXPECT_EQ(Captions(page).back(), c.order.front());
        }
    }
    // The sort stays through a refresh.
    page.Update(Facts());
    EXPECT_EQ(page.SortColumn(), UsageColumn::Month);
    EXPECT_EQ(Captions(page).front(), wget);
}

TEST(UsagePage, ChartsShowTodayPerHourAndTheMonthPerDayOfTheChosenProgramOrOfAll) {
    const TimeZone zone(kWinterZone);
    const FixedCollator collator;
    UsagePage page(collator);
    UsagePageFacts facts = Facts();
    // The hour start lands on bar 13 and the day start on bar 0 of the hour chart; the day start
    // is also bar 15 of the day chart.
    const UsageMoment hour = LocalHourStart(kNow);
    const UsageMoment day = LocalDayStart(kNow);
    facts.todayHours = {{hour, "/usr/bin/curl", {1'000'000, 200'000}},
                        {hour, std::string(kUsageProgramSystem), {300'000, 0}},
                        {day, "/usr/bin/curl", {500, 500}}};
    facts.monthDays = {{day, "/usr/bin/curl", {1'000'500, 200'500}},
                       {LocalMonthStart(kNow), std::string(kUsageProgramSystem), {10, 0}}};
    page.Update(facts);

    const UsageChart& hours = page.HoursChart();
    EXPECT_EQ(hours.title, "Heute je Stunde: Alle Programme");
    ASSERT_EQ(hours.bars.size(), 24u);
    EXPECT_EQ(hours.bars[0].label, "0");
    EXPECT_EQ(hours.bars[0].start, day);
    EXPECT_EQ(hours.bars[23].label, "23");
    // With no program chosen, a bar adds up all programs: 1000000 + 300000 sent and 200000
    // received.
    EXPECT_EQ(hours.bars[13].amount, (UsageAmount{1'300'000, 200'000}));
    EXPECT_EQ(hours.bars[0].amount, (UsageAmount{500, 500}));
    EXPECT_EQ(hours.bars[12].amount, (UsageAmount{}));
    // 1.5 MB at the peak: the scale goes to 2 MB.
    EXPECT_DOUBLE_EQ(hours.bars[13].sentHeight, 0.65);
    EXPECT_DOUBLE_EQ(hours.bars[13].receivedHeight, 0.1);
    ASSERT_EQ(hours.axis.size(), 3u);
    EXPECT_EQ(hours.axis[0].text, "2,0 MB");
    EXPECT_DOUBLE_EQ(hours.axis[0].height, 1.0);
    EXPECT_EQ(hours.axis[1].text, "1,0 MB");
    EXPECT_EQ(hours.axis[2].text, "0 B");

    const UsageChart& days = page.DaysChart();
    EXPECT_EQ(days.title, "Dieser Monat je Tag: Alle Programme");
    // The month of kNow has 31 days; bar 15 carries day 16's amount, and the month start falls on
    // bar 0.
    ASSERT_EQ(days.bars.size(), 31u);
    EXPECT_EQ(days.bars[15].label, "16");
    EXPECT_EQ(days.bars[15].amount, (UsageAmount{1'000'500, 200'500}));
    EXPECT_EQ(days.bars[0].amount, (UsageAmount{10, 0}));

    // Choosing the system keeps only its amounts: 300000 at hour 13, which drops the top to 500
    // kB, and nothing on day 16.
    page.ChooseProgram(std::string(kUsageProgramSystem));
    EXPECT_EQ(page.HoursChart().title, "Heute je Stunde: System / unbekannt");
    EXPECT_EQ(page.HoursChart().bars[13].amount, (UsageAmount{300'000, 0}));
    EXPECT_EQ(page.HoursChart().bars[0].amount, (UsageAmount{}));
    EXPECT_EQ(page.HoursChart().axis[0].text, "500 kB");
    EXPECT_EQ(page.DaysChart().bars[15].amount, (UsageAmount{}));
    // The choice stays through a refresh; nothing chosen shows all again.
    page.Update(facts);
    EXPECT_EQ(page.ChosenProgram(), std::string(kUsageProgramSystem));
    EXPECT_EQ(page.HoursChart().bars[13].amount, (UsageAmount{300'000, 0}));
    page.ChooseProgram(std::nullopt);
    EXPECT_EQ(page.HoursChart().bars[13].amount, (UsageAmount{1'300'000, 200'000}));

    // An idle chart lies flat under the smallest scale.
    page.Update(Facts());
    EXPECT_EQ(page.HoursChart().bars[13].sentHeight, 0.0);
    EXPECT_EQ(page.HoursChart().axis[0].text, "1,0 kB");
}

TEST(UsagePage, ADayWhoseClockIsPutForwardHas23HourBarsAndFebruaryHasItsDays) {
    // The test is skipped where the named zone cannot be loaded, because the clock changes below
    // come from the zone data.
    SKIP_WITHOUT_ZONE_DATABASE();
    const TimeZone zone("Europe/Berlin");
    const FixedCollator collator;
    UsagePage page(collator);
    UsagePageFacts facts;
    facts.now = LocalMoment(2026, 3, 29, 12, 0, 0).value();
    page.Update(facts);
    // On the day the clock goes forward, local hour 2 does not exist: there are 23 bars, and the
    // labels jump from 1 to 3.
    ASSERT_EQ(page.HoursChart().bars.size(), 23u);
    EXPECT_EQ(page.HoursChart().bars[1].label, "1");
    EXPECT_EQ(page.HoursChart().bars[2].label, "3");
    EXPECT_EQ(page.DaysChart().bars.size(), 31u);

    facts.now = LocalMoment(2026, 10, 25, 12, 0, 0).value();
    page.Update(facts);
    // On the day the clock goes back, hour 2 happens twice: there are 25 bars, two of them
    // labelled 2.
    ASSERT_EQ(page.HoursChart().bars.size(), 25u);
    EXPECT_EQ(page.HoursChart().bars[2].label, "2");
    EXPECT_EQ(page.HoursChart().bars[3].label, "2");

    facts.now = LocalMoment(2028, 2, 10, 12, 0, 0).value();
    page.Update(facts);
    // February of a leap year has 29 day bars.
    EXPECT_EQ(page.DaysChart().bars.size(), 29u);
    EXPECT_EQ(page.DaysChart().bars.back().label, "29");
}

TEST(UsagePage, AClockAtTheStartOfTheCalendarGivesChartsThatEnd) {
    // Midnight of 1 January 1970 here lies before the moments the C library turns into times.
    const TimeZone zone(kWinterZone);
    const FixedCollator collator;
    UsagePage page(collator);
    // These moments all lie within an hour of moment 0. Only upper limits on the bar counts are
    // checked, so Update must still finish with bounded charts.
    for (const UsageMoment now : {UsageMoment{0}, UsageMoment{-1}, UsageMoment{3600}}) {
        SCOPED_TRACE(now);
        UsagePageFacts facts;
        facts.now = now;
        page.Update(facts);
        EXPECT_LE(page.HoursChart().bars.size(), 25u);
        EXPECT_LE(page.DaysChart().bars.size(), 31u);
    }
}

TEST(UsagePage, HintsSayWhatIsNotCountedAndWhereTheUsageIsKept) {
    const FixedCollator collator;
    UsagePage page(collator);
    const std::string udp =
        "Gezählt wird TCP. UDP-Verkehr zeigt keine Zahl: Das System führt für UDP keine "
        "Bytezähler.";
    UsagePageFacts facts;
    // Default facts give only the UDP hint, so endsTold and kept start true and keptElsewhere
    // starts false.
    page.Update(facts);
    EXPECT_EQ(page.Hints(), (std::vector<std::string>{udp}));

    facts.endsTold = false;
    facts.kept = false;
    page.Update(facts);
    // The hints keep a fixed order: UDP first, then closed connections when ends are not told,
    // then the note that the usage is not kept.
    EXPECT_EQ(page.Hints(), (std::vector<std::string>{
                                udp,
                                "Eine geschlossene Verbindung zählt mit den Zahlen ihrer letzten "
                                "Aktualisierung.",
                                "Der Verbrauch wird in diesem Lauf nicht gespeichert."}));

    facts.endsTold = true;
    facts.kept = true;
    facts.keptElsewhere = true;
    page.Update(facts);
    ASSERT_EQ(page.Hints().size(), 2u);
    // With kept and keptElsewhere both true, the second hint names another running program.
    EXPECT_NE(page.Hints()[1].find("anderen laufenden Programm"), std::string::npos);
}

}  // namespace
}  // namespace konnexa

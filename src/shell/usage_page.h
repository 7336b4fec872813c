#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "monitor/report_list.h"
#include "usage/usage_counter.h"
#include "usage/usage_totals.h"

namespace konnexa {

class Collator;

// The page "Verbrauch" as the window draws it: a table of programs with their rates now and
// their bytes today, this week and this month, and two bar charts of the chosen program (or of
// all): today per hour and this month per day. The page decides every text and every height;
// a front end lays the table's cells and the charts' bars out as they come.

// The columns of the table, in their order.
enum class UsageColumn : int { Program, SentRate, ReceivedRate, Today, Week, Month };
inline constexpr int kUsageColumnCount = 6;

// What the page is built from at a refresh: the live counts (rates and what moved since the
// counting began), and what is kept of today, this week and this month with what is not yet
// written added; hours and days of the local calendar.
struct UsagePageFacts {
    UsageMoment now = 0;
    std::vector<ProgramUsage> live;
    std::vector<ProgramPeriodUsage> periods;
    // Each program's bytes per hour of today and per day of this month.
    std::vector<UsageTotal> todayHours;
    std::vector<UsageTotal> monthDays;
    // Whether the platform tells the ends of connections, whether the usage is kept in this
    // run, and whether another program keeps it meanwhile.
    bool endsTold = true;
    bool kept = true;
    bool keptElsewhere = false;
};

// One program's line of the table; cells in the order of UsageColumn.
struct UsagePageRow {
    std::string program;  // the program's key
    double sentPerSecond = 0;
    double receivedPerSecond = 0;
    UsageAmount today;
    UsageAmount week;
    UsageAmount month;
    std::vector<std::string> cells;
};

// A bar of a chart: its period, its label on the time axis and its bytes, and the heights of
// its parts, sent below and received on top, as fractions of the chart's height (the axis's top
// is 1).
struct UsageBar {
    UsageMoment start = 0;
    std::string label;  // the hour ("0" to "23") or the day of the month ("1" to "31")
    UsageAmount amount;
    double sentHeight = 0;
    double receivedHeight = 0;
};

// A mark of a chart's byte axis, at a fraction of the chart's height.
struct UsageAxisMark {
    double height = 0;
    std::string text;  // "2 MB"
};

struct UsageChart {
    std::string title;
    std::vector<UsageBar> bars;
    // The top of the scale, the middle and zero, top first.
    std::vector<UsageAxisMark> axis;
};

class UsagePage {
public:
    explicit UsagePage(const Collator& collator);

    // The table's columns: captions, designed widths, alignment.
    static std::vector<ReportColumn> Columns();

    // Builds the rows and charts anew; the sort, the chosen program and its charts stay.
    void Update(UsagePageFacts facts);

    // The rows in the order of the sort.
    const std::vector<UsagePageRow>& Rows() const { return rows_; }

    // A click on a column's header sorts by it: the program by its caption, A first, the figures
    // most first; a click on the sorted column turns the order round. Rows that tie stand by
    // their captions. At first the rows stand by this month's bytes, most first.
    void HeaderClicked(UsageColumn column);
    UsageColumn SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return descending_; }

    // The program the charts show, by its key; nothing shows all programs together.
    void ChooseProgram(std::optional<std::string> program);
    const std::optional<std::string>& ChosenProgram() const { return chosen_; }

    const UsageChart& HoursChart() const { return hours_; }
    const UsageChart& DaysChart() const { return days_; }

    // The lines below the table: that UDP shows no numbers, and what holds of the counting and
    // keeping in this run.
    std::vector<std::string> Hints() const;

private:
    void Sort();
    void BuildCharts();

    const Collator& collator_;
    UsagePageFacts facts_;
    std::vector<UsagePageRow> rows_;
    UsageColumn sortColumn_ = UsageColumn::Month;
    bool descending_ = true;
    std::optional<std::string> chosen_;
    UsageChart hours_;
    UsageChart days_;
};

}  // namespace konnexa

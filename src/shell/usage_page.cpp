/*
 * Builds the usage page's table and charts from the facts of a refresh. Update merges each
 * program's period totals and live rates into one row through a map keyed by program, formats the
 * cells, sorts the rows and rebuilds both charts. HeaderClicked changes only the sort and
 * ChooseProgram only the charts, both reusing the kept facts. Each chart puts a total into the bar
 * of the local hour or day holding its start and scales all bars against the tallest.
 */
#include "shell/usage_page.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <utility>

#include "platform/local_time.h"
#include "shell/throughput_graph.h"
#include "support/collator.h"
#include "support/format_rate.h"
#include "texts/usage.h"
#include "usage/usage_periods.h"

namespace konnexa {
namespace {

std::uint64_t Total(const UsageAmount& amount) {
    return amount.bytesSent + amount.bytesReceived;
}

void Add(UsageAmount& sum, const UsageAmount& amount) {
    sum.bytesSent += amount.bytesSent;
    sum.bytesReceived += amount.bytesReceived;
}

// The value a row is sorted by in a column of figures.
double Figure(const UsagePageRow& row, UsageColumn column) {
    switch (column) {
        case UsageColumn::SentRate:
            return row.sentPerSecond;
        case UsageColumn::ReceivedRate:
            return row.receivedPerSecond;
        case UsageColumn::Today:
            return static_cast<double>(Total(row.today));
        case UsageColumn::Week:
            return static_cast<double>(Total(row.week));
        case UsageColumn::Month:
            return static_cast<double>(Total(row.month));
        case UsageColumn::Program:
            break;
    }
    // The program column has no figure; Sort never asks for one, as it compares captions there.
    return 0;
}

// A chart of the periods from first up to end, one bar each, with the bytes of totals (of the
// chosen program, or of all) in the bar whose period holds their start.
UsageChart MakeChart(std::string title, UsageMoment first, UsageMoment end, UsageGrouping grouping,
                     const std::vector<UsageTotal>& totals,
                     const std::optional<std::string>& program) {
    UsageChart chart;
    chart.title = std::move(title);
    // A clock the C library cannot turn into a calendar (before 1970 on some systems) gives
    // periods that do not advance: the chart ends there rather than never.
    const std::size_t mostBars = grouping == UsageGrouping::Hour ? 25 : 31;
    for (UsageMoment start = first; start < end && chart.bars.size() < mostBars;) {
        // Each bar's label is the local hour, or the day of the month, at the start of its period.
        const std::tm local = LocalTime(static_cast<std::time_t>(start));
        chart.bars.push_back(
            {start,
             std::to_string(grouping == UsageGrouping::Hour ? local.tm_hour : local.tm_mday),
             {}});
        const UsageMoment next = NextLocalPeriodStart(start, grouping);
        if (next <= start) {
            break;
        }
        start = next;
    }
    for (const UsageTotal& total : totals) {
        if (program && total.program != *program) {
            continue;
        }
        // The bars stand in time order: the last that starts at or before the total holds it.
        const auto after = std::upper_bound(
            chart.bars.begin(), chart.bars.end(), total.start,
            [](UsageMoment start, const UsageBar& bar) { return start < bar.start; });
        // A total before the first bar has no bar, since upper_bound then returns begin, and one
        // starting at or after end lies outside the chart; both are left out.
        if (after != chart.bars.begin() && total.start < end) {
            // Example: bars starting 0:00, 1:00 and 2:00 and a total starting 1:30 put upper_bound
            // at the 2:00 bar, so the 1:00 bar gets its bytes.
            Add(std::prev(after)->amount, total.amount);
        }
    }
    std::uint64_t peak = 0;
    for (const UsageBar& bar : chart.bars) {
        peak = std::max(peak, Total(bar.amount));
    }
    // Heights are fractions of this top; sent and received stack, so a bar's full height is its
    // total divided by top.
    const double top = GraphScaleTop(static_cast<double>(peak));
    for (UsageBar& bar : chart.bars) {
        bar.sentHeight = static_cast<double>(bar.amount.bytesSent) / top;
        bar.receivedHeight = static_cast<double>(bar.amount.bytesReceived) / top;
    }
    // The marks sit at the top, the middle and zero, with the byte amounts cut down to whole
    // bytes.
    chart.axis = {{1.0, FormatByteAmount(static_cast<std::uint64_t>(top))},
                  {0.5, FormatByteAmount(static_cast<std::uint64_t>(top / 2))},
                  {0.0, FormatByteAmount(0)}};
    return chart;
}

}  // namespace

// The charts exist from the start, built from default facts whose now is zero.
UsagePage::UsagePage(const Collator& collator) : collator_(collator) {
    BuildCharts();
}

std::vector<ReportColumn> UsagePage::Columns() {
    std::vector<ReportColumn> columns;
    for (int column = 0; column < kUsageColumnCount; ++column) {
        // The program takes what the figures leave.
        columns.push_back(
            {std::string(texts::kUsageColumns[column]), column == 0 ? 0 : 110, column != 0});
    }
    return columns;
}

void UsagePage::Update(UsagePageFacts facts) {
    facts_ = std::move(facts);
    // The map merges a program's entries into one row: its period entries add up, while among its
    // live entries the last one's rates stand. Rows come out in key order before sorting.
    std::map<std::string, UsagePageRow, std::less<>> rows;
    for (const ProgramPeriodUsage& periods : facts_.periods) {
        UsagePageRow& row = rows[periods.program];
        Add(row.today, periods.today);
        Add(row.week, periods.week);
        Add(row.month, periods.month);
    }
    for (const ProgramUsage& live : facts_.live) {
        UsagePageRow& row = rows[live.program];
        row.sentPerSecond = live.sentPerSecond;
        row.receivedPerSecond = live.receivedPerSecond;
    }
    rows_.clear();
    rows_.reserve(rows.size());
    for (auto& [program, row] : rows) {
        // The map's row has no program yet; it is filled from the key before the row is moved out.
        row.program = program;
        row.cells = {std::string(UsageProgramCaption(program)), FormatRate(row.sentPerSecond),
                     FormatRate(row.receivedPerSecond),         FormatByteAmount(Total(row.today)),
                     FormatByteAmount(Total(row.week)),         FormatByteAmount(Total(row.month))};
        rows_.push_back(std::move(row));
    }
    Sort();
    BuildCharts();
}

void UsagePage::HeaderClicked(UsageColumn column) {
    if (column == sortColumn_) {
        descending_ = !descending_;
    } else {
        sortColumn_ = column;
        descending_ = column != UsageColumn::Program;
    }
    Sort();
}

void UsagePage::Sort() {
    const auto byCaption = [this](const UsagePageRow& a, const UsagePageRow& b) {
        return collator_.Compare(a.cells[0], b.cells[0]);
    };
    // stable_sort keeps rows that compare equal on figure and caption in their map order, that is,
    // by program key.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [this, &byCaption](const UsagePageRow& a, const UsagePageRow& b) {
                         if (sortColumn_ != UsageColumn::Program) {
                             const double x = Figure(a, sortColumn_);
                             const double y = Figure(b, sortColumn_);
                             if (x != y) {
                                 return descending_ ? x > y : x < y;
                             }
                             // Ties on a figure go by caption, A first, whichever way the figure
                             // itself is sorted.
                             return byCaption(a, b) < 0;
                         }
                         const int order = byCaption(a, b);
                         return descending_ ? order > 0 : order < 0;
                     });
}

void UsagePage::ChooseProgram(std::optional<std::string> program) {
    chosen_ = std::move(program);
    BuildCharts();
}

void UsagePage::BuildCharts() {
    const std::string caption = chosen_ ? std::string(UsageProgramCaption(*chosen_))
                                        : std::string(texts::kUsageAllPrograms);
    const UsageMoment now = facts_.now;
    // Today's hours run from the local day's start up to the next local day's start after now;
    // this month's days run from the month's start up to the next month's start.
    hours_ = MakeChart(texts::UsageHoursChartTitle(caption), LocalDayStart(now),
                       NextLocalPeriodStart(now, UsageGrouping::Day), UsageGrouping::Hour,
                       facts_.todayHours, chosen_);
    days_ = MakeChart(texts::UsageDaysChartTitle(caption), LocalMonthStart(now),
                      NextLocalPeriodStart(now, UsageGrouping::Month), UsageGrouping::Day,
                      facts_.monthDays, chosen_);
}

std::vector<std::string> UsagePage::Hints() const {
    std::vector<std::string> hints = {std::string(texts::kUsageUdpHint)};
    if (!facts_.endsTold) {
        hints.emplace_back(texts::kUsageWithoutEndsHint);
    }
    // The UDP hint always comes first; the recorded-elsewhere hint takes the place of the not-kept
    // hint when both would apply.
    if (facts_.keptElsewhere) {
        hints.emplace_back(texts::kUsageRecordedElsewhere);
    } else if (!facts_.kept) {
        hints.emplace_back(texts::kUsageNotKeptHint);
    }
    return hints;
}

}  // namespace konnexa

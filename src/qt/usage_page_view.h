#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "monitor/report_list.h"
#include "qt/report_model.h"

class QLabel;
class QTabWidget;
class QTableView;
class QWidget;

namespace konnexa {

class MainShell;
class UsageChartWidget;

// The page "Verbrauch": the programs' table with the shell's sort marks, the lines of hints
// below it, and the two bar charts of the chosen program (or of all), today per hour and this
// month per day. It draws what the shell's page model holds, hands a click on a header and the
// choice of a row to the shell, and draws again when the shell says the model changed.
class UsagePageView : public QObject {
public:
    // Adds the page to the page control; everything given must outlive the page.
    UsagePageView(QTabWidget& pages, MainShell& shell, const QList<QIcon>& listImages);
    ~UsagePageView() override;

    UsagePageView(const UsagePageView&) = delete;
    UsagePageView& operator=(const UsagePageView&) = delete;

    QWidget* Sheet() const { return TabSheetUsage; }
    // The shell's model changed: its rows, sort, chosen program, charts or hints.
    void Changed();

private:
    // The tests reach the page's parts through it.
    friend struct MainFormTestAccess;

    void ShowRows();
    void ShowSortMarks();
    // Selects the row of the chosen program, or none when all are shown.
    void ShowChosenProgram();
    void HeaderClick(int column);
    void RowSelected();
    void Guarded(const std::function<void()>& handler);

    MainShell& shell_;
    ReportList list_;
    ReportModel model_;  // after the list, which it observes
    // The program's key of each row shown, in the rows' order.
    std::vector<std::string> programs_;
    // Set while the page shows the model, so that its own selection is not told back.
    bool showing_ = false;

    // TabSheetUsage: the page itself.
    QWidget* TabSheetUsage = nullptr;
    // lvUsage: the programs with their rates and bytes.
    QTableView* lvUsage = nullptr;
    // UsageHints: what the counting cannot show and whether it is kept.
    QLabel* UsageHints = nullptr;
    UsageChartWidget* HoursChart = nullptr;
    UsageChartWidget* DaysChart = nullptr;
};

}  // namespace konnexa

#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTabWidget;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace konnexa {

class RefreshCycle;
class ReportList;
class ReportModel;

// A new page of the window's page control, with the designer's name and its tab's caption.
QWidget* AddPage(QTabWidget& pages, const char* name, const QString& caption);
// A layout that fills the page with what is added to it, without margins.
QVBoxLayout* FillLayout(QWidget* page);

// Runs an event handler so that no failure leaves it: a failure is shown by the standard
// error display.
void Guarded(RefreshCycle& cycle, const std::function<void()>& handler);

// The views of the pages' lists with the models that show the shell's lists in them; the
// window and its pages make their lists here.
class PageLists {
public:
    PageLists() = default;
    PageLists(const PageLists&) = delete;
    PageLists& operator=(const PageLists&) = delete;
    ~PageLists();

    QTableView* Create(QWidget* parent, const char* name, ReportList& list);
    ReportModel& ModelOf(const QTableView* view);
    // The views let go of their models, before the models and lists go.
    void Detach();

private:
    std::vector<std::pair<const QTableView*, std::unique_ptr<ReportModel>>> models_;
};

}  // namespace konnexa

/*
 * Builds the window's pages and their report lists. AddPage and FillLayout make an empty tab and a
 * margin-free layout. Guarded turns any exception that escapes a handler into the refresh cycle's
 * failure display. PageLists owns one ReportModel per table view it creates, finds it again by
 * view, and unhooks the views before the models are destroyed.
 */
#include "qt/page_parts.h"

#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

#include "qt/report_model.h"
#include "qt/report_view.h"
#include "shell/refresh_cycle.h"

namespace konnexa {

QWidget* AddPage(QTabWidget& pages, const char* name, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    pages.addTab(page, caption);
    return page;
}

QVBoxLayout* FillLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

void Guarded(RefreshCycle& cycle, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        cycle.ShowFailure(failure);
    } catch (...) {
        // Exceptions of other types are wrapped in a runtime_error so that the same failure
        // display handles them.
        cycle.ShowFailure(std::runtime_error(""));
    }
}

PageLists::~PageLists() = default;

QTableView* PageLists::Create(QWidget* parent, const char* name, ReportList& list) {
    auto* view = new ReportTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    auto model = std::make_unique<ReportModel>(list);
    ConfigureReportView(*view, *model);
    // The model lives as long as this object, paired with its view's address, which is how ModelOf
    // finds it again.
    models_.emplace_back(view, std::move(model));
    return view;
}

ReportModel& PageLists::ModelOf(const QTableView* view) {
    for (auto& [owner, model] : models_) {
        if (owner == view) {
            return *model;
        }
    }
    throw std::invalid_argument("TMainForm::ModelOf: not a list of this window");
}

void PageLists::Detach() {
    for (auto& [view, model] : models_) {
        const_cast<QTableView*>(view)->setModel(nullptr);
    }
}

}  // namespace konnexa

// The refresh cycle: one dispatcher for every page, the refresh timer and its interval.
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "monitor/connection_monitor.h"
#include "monitor/connection_sort.h"
#include "qt/connection_extras.h"
#include "qt/main_form.h"
#include "qt/report_model.h"

namespace konnexa {

void TMainForm::SetTimerInterval(std::uint32_t milliseconds) {
    cycle_.SetTimerInterval(milliseconds);
}

void TMainForm::SetVisiblePageQuietly(int page) {
    pageChangeDetached_ = true;
    PageControl1->setCurrentIndex(page);
    pageChangeDetached_ = false;
}

void TMainForm::ActionExecute(QAction* sender) {
    const Command* command = acl_.Find(sender);
    const int tag = command != nullptr ? command->tag : 0;
    cycle_.ActionExecute(
        tag, sender->statusTip().toStdString(), [this, tag] { RefreshPage(tag); },
        [this] {
            monitor_->NamesChanged = false;
            monitor_->AllEndpointsChanged = false;
        });
}

void TMainForm::RefreshPage(int tag) {
    switch (tag) {
        case 0:
            RefreshConnectionPage();
            break;
        case 1:
            FillArpTable();
            break;
        case 2:
            FillAddressTable();
            break;
        case 3:
            FillNicTable();
            break;
        case 4:
            FillRouteTable();
            break;
        case 5:
            // A failure ends the page's refresh: the fillers after it wait for the next one.
            FillInterfaceStatistics();
            FillIpStatistics();
            FillIcmpStatistics();
            FillTcpStatistics();
            FillUdpStatistics();
            break;
        default:
            break;  // the options page and unknown tags refresh nothing
    }
}

void TMainForm::RefreshConnectionPage() {
    ReportList& list = monitor_->List();
    ReportModel& model = ModelOf(ListView);
    const std::size_t before = list.Count();
    const bool wasEmpty = before == 0;

    monitor_->switches.allEndpoints = actAllEndpoints->isChecked();
    monitor_->switches.showUdp = actShowUDP->isChecked();
    monitor_->switches.byName = actByName->isChecked();
    {
        const auto tell = qScopeGuard([&model] { model.Flush(); });
        monitor_->UpdateConnectionList(wasEmpty);
    }

    // A list filled from empty has no sort column; one that grew or has new names is sorted
    // again by it.
    sort_->AfterRefresh(before, monitor_->NamesChanged);
    ShowSortMarks();
    extras_->AfterRefresh();

    // The selected row may have changed its state or gone.
    ListViewSelectItem();
}

void TMainForm::ShowSortMarks() {
    ReportModel& model = ModelOf(ListView);
    for (int column = 0; column < model.columnCount(); ++column) {
        model.SetHeaderImage(column, sort_->HeaderImage(column));
    }
    MarkSortedColumn(model, sort_->ShadedColumn());
}

void TMainForm::actRefreshExecute() {
    const int index = FindPageAction(CurrentPage);
    // A page number from the settings file that names no page refreshes nothing; choosing a
    // page sets a valid one again.
    if (index >= 0) {
        Execute(acl_.At(index).action);
    }
}

void TMainForm::TimerTimer() {
    cycle_.TimerTimer([this] {
        Execute(actRefresh);
        if (actAutosave->isChecked() && !LogFileName.isEmpty()) {
            Execute(actSave);
        }
    });
}

void TMainForm::actAutoRefreshExecute() {
    actAutoRefresh->setChecked(!actAutoRefresh->isChecked());
    cycle_.AutoRefreshChanged(actAutoRefresh->isChecked());
}

void TMainForm::TrackBar1Change() {
    Label1->setText(QString::fromStdString(cycle_.TrackBar1Change(TrackBar1->value())));
}

void TMainForm::PageControl1Change() {
    const int page = PageControl1->currentIndex();
    if (Idle && page >= 0 && page <= 5) {
        const int index = FindPageAction(page);
        if (index >= 0) {
            Execute(acl_.At(index).action);
        }
        if (PageControl1->currentIndex() == 0) {
            ACLUpdate();
        }
        return;
    }
    PrepareOptionsPage();
}

void TMainForm::PrepareOptionsPage() {
    CentrePanel1();
    const int position = cycle_.TrackBarPosition();
    if (position != TrackBar1->value()) {
        TrackBar1->setValue(position);  // runs TrackBar1Change
    }
    Label1->setText(QString::fromStdString(SecondsText(TrackBar1->value())));
    Edit1->setText(LogFileName);
}

void TMainForm::ShowOptionsValues() {
    CentrePanel1();
    {
        const QSignalBlocker quiet(TrackBar1);  // TrackBar1Change would set the interval
        TrackBar1->setValue(cycle_.TrackBarPosition());
    }
    Label1->setText(QString::fromStdString(SecondsText(TrackBar1->value())));
    Edit1->setText(LogFileName);
}

void TMainForm::CentrePanel1() {
    if (Panel1 == nullptr || TabSheet8 == nullptr) {
        return;
    }
    // Integer division rounds toward zero; a page smaller than the panel gives negative
    // offsets, so the panel overlaps both edges equally.
    const int top = (TabSheet8->height() - Panel1->height()) / 2;
    const int left = (TabSheet8->width() - Panel1->width()) / 2;
    Panel1->move(left, top);
}

}  // namespace konnexa

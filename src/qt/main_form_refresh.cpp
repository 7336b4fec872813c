// The refresh cycle's events, handed to the shell, and what only the window does of it.
#include <QFrame>
#include <QSlider>
#include <QTabWidget>

#include "monitor/connection_sort.h"
#include "qt/main_form.h"
#include "qt/report_model.h"

namespace konnexa {

void TMainForm::SetVisiblePageQuietly(int page) {
    pageChangeDetached_ = true;
    PageControl1->setCurrentIndex(page);
    pageChangeDetached_ = false;
}

void TMainForm::ShowSortMarks() {
    ReportModel& model = ModelOf(ListView);
    const ConnectionSort& sort = shell_.Sorting();
    for (int column = 0; column < model.columnCount(); ++column) {
        model.SetHeaderImage(column, sort.HeaderImage(column));
    }
    MarkSortedColumn(model, sort.ShadedColumn());
}

void TMainForm::TimerTimer() {
    shell_.TimerFired();
}

void TMainForm::TrackBar1Change() {
    shell_.TrackBarMoved(TrackBar1->value());
}

void TMainForm::PageControl1Change() {
    CentrePanel1();
    shell_.PageChanged(PageControl1->currentIndex());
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

// The refresh cycle's events, handed to the shell, and what only the window does of it.
#include <QFrame>
#include <QSlider>
#include <QTabWidget>

#include "monitor/connection_sort.h"
#include "qt/main_form.h"
#include "qt/report_model.h"
#include "shell/connection_view.h"
#include "shell/window_bounds.h"

namespace konnexa {

void TMainForm::SetVisiblePageQuietly(int page) {
    pageChangeDetached_ = true;
    PageControl1->setCurrentIndex(page);
    pageChangeDetached_ = false;
}

void TMainForm::ShowSortMarks() {
    ReportModel& model = ModelOf(ListView);
    const SortMarks marks = shell_.ConnectionPage().Marks();
    for (int column = 0; column < model.columnCount(); ++column) {
        const auto index = static_cast<std::size_t>(column);
        model.SetHeaderImage(column, index < marks.headerImages.size() ? marks.headerImages[index]
                                                                       : ConnectionSort::kNoImage);
    }
    MarkSortedColumn(model, marks.shadedColumn);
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
    const WindowRect place =
        CentredPanel(TabSheet8->width(), TabSheet8->height(), Panel1->width(), Panel1->height());
    Panel1->move(place.left, place.top);
}

}  // namespace konnexa

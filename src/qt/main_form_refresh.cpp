// The refresh cycle's events, handed to the shell, and what only the window does of it.
#include <QTabWidget>

#include "qt/main_form.h"
#include "qt/options_page.h"

namespace konnexa {

void TMainForm::SetVisiblePageQuietly(int page) {
    pageChangeDetached_ = true;
    PageControl1->setCurrentIndex(page);
    pageChangeDetached_ = false;
}

void TMainForm::TimerTimer() {
    shell_.TimerFired();
}

void TMainForm::PageControl1Change() {
    optionsPage_->CentrePanel1();
    shell_.PageChanged(PageControl1->currentIndex());
}

}  // namespace konnexa

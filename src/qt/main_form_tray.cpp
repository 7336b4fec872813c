// Closing, minimising into the notification area and coming back from it.
#include <QAction>
#include <QSystemTrayIcon>
#include <QTimer>

#include "qt/main_form.h"

namespace konnexa {

void TMainForm::FormCloseQuery(bool& canClose) {
    if (miTrayIcon->isChecked()) {
        canClose = false;
        showMinimized();  // goes on in ApplicationEvents1Minimize
    }
}

void TMainForm::ApplicationEvents1Minimize() {
    // Without a notification area the window stays minimised with its taskbar entry, so that
    // it can always be reached.
    if (!miTrayIcon->isChecked() || !TrayAvailable()) {
        return;
    }
    TrayIcon1->show();
    // Hidden once the state change has been handled everywhere.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized() && TrayIcon1->isVisible()) {
            hide();
        }
    });
}

void TMainForm::ApplicationEvents1Restore() {
    TrayIcon1->hide();
    show();
    raise();
    activateWindow();
}

void TMainForm::actOpenExecute() {
    // The refresh at the end is the one of coming back; the activation adds none.
    cycle_.Activation().ReturnRefreshed();
    if (isVisible()) {
        activateWindow();
    } else {
        show();
    }
    if (isMinimized()) {
        // Restoring runs ApplicationEvents1Restore.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        raise();
    }
    Execute(actRefresh);
}

void TMainForm::actTerminateExecute() {
    // The close query is not asked: the program ends also with the tray option on.
    options_.terminate();
}

}  // namespace konnexa

// Closing, minimising into the notification area and coming back from it, handed to the shell.
#include "qt/main_form.h"

#include <QDBusConnection>

#include "qt/notification_area_watch.h"

namespace konnexa {

// The shell alone decides; canClose is only ever cleared here, so the caller's value stands
// whenever the shell allows the close.
void TMainForm::FormCloseQuery(bool& canClose) {
    if (!shell_.CloseRequested()) {
        canClose = false;
    }
}

void TMainForm::WatchNotificationArea() {
    if (options_.trayAvailable) {
        return;  // told, not asked
    }
    // An empty notificationBus watches the session bus; any other value is used as a bus address,
    // opened as a connection named konnexa-notification-area.
    areaWatch_ = new NotificationAreaWatch(
        options_.notificationBus.isEmpty()
            ? QDBusConnection::sessionBus()
            : QDBusConnection::connectToBus(options_.notificationBus,
                                            QStringLiteral("konnexa-notification-area")),
        this);
    // Each change in the host's presence reaches the shell inside Guarded.
    connect(areaWatch_, &NotificationAreaWatch::changed, this,
            [this] { Guarded([this] { shell_.NotificationAreaChanged(); }); });
}

void TMainForm::ApplicationEvents1Minimize() {
    shell_.Minimized();
}

void TMainForm::ApplicationEvents1Restore() {
    shell_.Restored();
}

void TMainForm::actTerminateExecute() {
    shell_.Execute(CommandId::Terminate);
}

}  // namespace konnexa

// The program's entry: one instance per user, the main window, and an end that always writes
// the settings.
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>

#include "app/instance_guard.h"
#include "app/main_form.h"
#include "app/texts.h"
#include "platform/platform.h"
#include "platform/termination_requests.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(konnexa::texts::ApplicationTitle());
    // No display name: the window system would add it to every window caption.
    QApplication::setDesktopFileName(QStringLiteral("konnexa"));

    // SIGTERM and SIGINT end the program like "Konnexa beenden"; one that arrives while the
    // window is made waits until the event loop runs. Watched before the instance's socket is
    // open, so that whoever finds the program running can also end it cleanly.
    const auto requests = konnexa::WatchTerminationRequests();

    // A second start asks the first to show itself and ends without a window or settings.
    konnexa::InstanceGuard guard;
    if (guard.IsAlreadyRunning()) {
        return 0;
    }

    // The window speaks German, the toolkit's own texts (key names, buttons) too.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&toolkitTexts);
    }
    QApplication::setQuitOnLastWindowClosed(false);

    konnexa::Platform platform = konnexa::MakeSystemPlatform();
    konnexa::TMainForm form(platform);
    QApplication::setWindowIcon(form.windowIcon());
    if (!form.ShowMainForm()) {
        return 0;  // the form's destruction still writes the settings
    }

    QObject::connect(&guard, &konnexa::InstanceGuard::showRequested, &form,
                     &konnexa::TMainForm::ShowFromOutside);

    if (const konnexa::Notification* notification = requests->Notifier()) {
        auto* notifier =
            new QSocketNotifier(notification->NativeHandle(), QSocketNotifier::Read, &form);
        QObject::connect(notifier, &QSocketNotifier::activated, &form, [&requests, &form] {
            if (requests->Take()) {
                form.actTerminateExecute();
            }
        });
    }

    form.show();
    QApplication::exec();
    return 0;
}

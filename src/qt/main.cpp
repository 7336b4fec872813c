// The program's entry: one instance per settings file, the main window, and an end that always
// writes the settings.
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTranslator>

#include <cstdio>

#include "platform/platform.h"
#include "platform/standard_streams.h"
#include "platform/termination_requests.h"
#include "qt/exit_hook.h"
#include "qt/instance_guard.h"
#include "qt/main_form.h"
#include "qt/settings_path.h"
#include "qt/texts.h"

int main(int argc, char** argv) {
    // Before anything is opened, so that no file of the program's own (the settings file, say)
    // takes the place of a standard stream its caller closed and gets its messages.
    konnexa::OpenMissingStandardStreams();
    // Before the toolkit starts, which takes the startup id for itself.
    const konnexa::ActivationTokens tokens = konnexa::ActivationTokens::FromEnvironment();
    QApplication application(argc, argv);
    QApplication::setApplicationName(konnexa::texts::ApplicationTitle());
    // No display name: the window system would add it to every window caption.
    QApplication::setDesktopFileName(QStringLiteral("invalid.konnexa.konnexa"));

    // SIGTERM, SIGINT and SIGHUP end the program like "Konnexa beenden"; one that arrives
    // while the window is made waits until the event loop runs. Watched before the instance's
    // socket is open, so that whoever finds the program running can also end it cleanly.
    const auto requests = konnexa::WatchTerminationRequests();

    // A second start on the same settings file asks the first to show itself, handing on
    // what it was given to bring a window to the front with, and ends without a window or
    // settings. When the guard cannot work the program runs all the same: one instance is a
    // convenience, not a reason to refuse the user.
    konnexa::InstanceGuard guard(konnexa::SettingsFilePath());
    const bool alreadyRunning = guard.IsAlreadyRunning(tokens);
    if (!guard.Warning().isEmpty()) {
        std::fprintf(stderr, "%s\n", guard.Warning().toLocal8Bit().constData());
    }
    if (alreadyRunning) {
        // A running instance that did not answer was not shown: that is no success.
        return guard.Warning().isEmpty() ? 0 : 1;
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

    // The end of the desktop session ends the program like "Konnexa beenden".
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.SessionEnding(); });

    form.show();
    {
        // A broken display connection ends the process through exit(), past the destructors
        // here: the settings and the guard's files are then looked after on the way out.
        const konnexa::ExitHook abruptEnd([&form, &guard] {
            form.FormDestroy();
            guard.Release();
        });
        QApplication::exec();
    }
    // From here second starts wait for the lock instead of asking a window that is going.
    guard.StopListening();
    return 0;
}

// Showing the window, closing it, minimising it into the notification area and coming back.
#include "shell/main_shell.h"

#include <string>

#include "texts/commands.h"

namespace konnexa {

bool MainShell::WindowShown() {
    return cycle_.Activation().WindowShown();
}

void MainShell::Activated() {
    if (cycle_.Activation().MainWindowActivated()) {
        FormActivate();
    }
}

void MainShell::FormActivate() {
    Execute(CommandId::Refresh);
}

bool MainShell::CloseRequested() {
    if (TrayOption()) {
        port_.MinimizeWindow();  // goes on in Minimized
        return false;
    }
    return true;
}

void MainShell::Minimized() {
    // Without a notification area the window stays minimised with its taskbar entry, so that
    // it can always be reached.
    if (!TrayOption() || !port_.TrayAvailable()) {
        return;
    }
    port_.ShowTrayIcon(true);
    port_.HideWindow();
    sampler_.LeaveWindow(true);
}

void MainShell::Restored() {
    port_.ShowTrayIcon(false);
    port_.RestoreWindow();
    port_.RaiseWindow();
    sampler_.LeaveWindow(false);
}

void MainShell::TrayClicked() {
    actOpenExecute();
}

void MainShell::NotificationAreaChanged() {
    // The option stays as the person set it; only its hint tells what it does now.
    const bool available = port_.TrayAvailable();
    // First, so that a status bar too narrow for the whole hint still shows it.
    std::string hint = available ? std::string() : std::string(texts::kNoNotificationArea) + ' ';
    hint += CommandTable::DesignedHint(CommandId::TrayIcon);
    commands_.SetHint(CommandId::TrayIcon, std::move(hint));
    if (!available && sampler_.InTray()) {
        // Its icon has nowhere to show: the window must not stay out of reach.
        Restored();
    }
}

void MainShell::actOpenExecute() {
    // The refresh at the end is the one of coming back; the activation adds none.
    cycle_.Activation().ReturnRefreshed();
    port_.RestoreWindow();
    port_.RaiseWindow();
    sampler_.LeaveWindow(false);
    Execute(CommandId::Refresh);
}

void MainShell::actTerminateExecute() {
    // The close query is not asked: the program ends also with the tray option on.
    port_.EndProgram();
}

}  // namespace konnexa

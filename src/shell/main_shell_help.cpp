// The help menu's items that hand a folder, a file or a settings program to the desktop.
#include "shell/main_shell.h"

namespace konnexa {

void MainShell::miFirewallClick() {
    for (const std::string& program : paths_.firewallPrograms) {
        if (port_.StartProgram(program)) {
            return;
        }
    }
}

void MainShell::miProgrammOrdnerClick() {
    if (!paths_.programFolder.empty()) {
        port_.OpenAddress(paths_.programFolder);
    }
}

void MainShell::miIniFileClick() {
    if (!paths_.settingsFile.empty()) {
        port_.OpenAddress(paths_.settingsFile);
    }
}

}  // namespace konnexa

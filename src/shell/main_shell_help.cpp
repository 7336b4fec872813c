// The help menu: the about box, the shortcut list, and the items that hand a folder, a file or
// a settings program to the desktop.
#include <filesystem>
#include <system_error>

#include "shell/log_file_names.h"
#include "shell/main_shell.h"
#include "shell/shortcut_list.h"
#include "texts/dialogs.h"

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

std::string MainShell::DocumentationFile() const {
    for (const std::string& candidate : paths_.documentationFiles) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(Utf8Path(candidate), ignored)) {
            return candidate;
        }
    }
    return paths_.documentationFiles.empty() ? std::string() : paths_.documentationFiles.front();
}

void MainShell::actAboutExecute() {
    const std::string documentation = DocumentationFile();
    const AboutBoxTexts texts{caption_, texts::AboutGreeting(documentation),
                              std::string(texts::kOpenDocumentation)};
    // The desktop's program for the file shows it; nothing is reported when there is none.
    if (port_.ShowAboutBox(texts) && !documentation.empty()) {
        port_.OpenAddress(documentation);
    }
}

void MainShell::Tastaturbelegung1Click() {
    port_.ShowShortcutList(ShortcutRows(commands_, collator_));
}

}  // namespace konnexa

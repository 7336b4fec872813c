#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "shortcut_rows.h"
#include "win32/dialogs/dialogs.h"

namespace {

constexpr char kUsage[] =
    "konnexa_win32_dialogs_test [GoogleTest options]\n"
    "konnexa_win32_dialogs_test --show message|warning|notice|error|shortcuts|about|save\n"
    "  shows one dialog until it is closed, for looking at it\n";

int Show(std::string_view dialog) {
    using namespace konnexa;
    using namespace konnexa::win32;
    if (dialog == "message") {
        return MessageDialog(nullptr, "Soll die Verbindung wirklich getrennt werden?",
                             MessageKind::Confirmation, {MessageButton::Yes, MessageButton::No});
    }
    if (dialog == "warning") {
        return ShowWarning(nullptr,
                           "Winsock konnte nicht initialisiert werden.\r\rDas Programm muss "
                           "beendet werden");
    }
    if (dialog == "notice") {
        return ExecuteMessageDialog(nullptr, "Die Tabellen werden gelesen.", MessageKind::Notice,
                                    MessageButtons{}, 30);
    }
    if (dialog == "error") {
        ShowErrorDisplay(nullptr, "Zugriff verweigert");
        return 0;
    }
    if (dialog == "shortcuts") {
        ShowShortcutRows(nullptr, test::MainWindowShortcutRows());
        return 0;
    }
    if (dialog == "about") {
        return ShowAboutBox(nullptr,
                            "Konnexa Version 1.0.0.0 - Verbindungen und Netzwerktabellen im Blick",
                            "C:\\Program Files\\Konnexa\\README.md");
    }
    if (dialog == "save") {
        return AskSaveFileName(nullptr,
                               {"Dateiname für Protokoll angeben", "Text Dokumente (*.txt)|*.txt|",
                                ".txt", "C:\\", "Verbindungen.txt"})
            .has_value();
    }
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--show") == 0) {
        Show(argv[2]);
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Entry point of the dialog test program. With exactly "--show" and a dialog name it opens that
 * one dialog over a plain owner window so it can be looked at by eye; with any other arguments it
 * runs the GoogleTest suites.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "shortcut_rows.h"
#include "texts/dialogs.h"
#include "win32/dialogs/dialogs.h"

namespace {

// Printed to standard error by Show when the dialog name is not one of its seven names.
constexpr char kUsage[] =
    "konnexa_win32_dialogs_test [GoogleTest options]\n"
    "konnexa_win32_dialogs_test --show message|warning|notice|error|shortcuts|about|save\n"
    "  shows one dialog until it is closed, for looking at it\n";

// Shows one dialog over owner, as the main window would.
int Show(HWND owner, std::string_view dialog) {
    using namespace konnexa;
    using namespace konnexa::win32;
    // Each branch returns the dialog's own result, 0 for the two dialogs that give none, and 2 for
    // an unknown name.
    if (dialog == "message") {
        return MessageDialog(owner, "Soll die Verbindung wirklich getrennt werden?",
                             MessageKind::Confirmation, {MessageButton::Yes, MessageButton::No});
    }
    if (dialog == "warning") {
        return ShowWarning(owner,
                           "Winsock konnte nicht initialisiert werden.\r\rDas Programm muss "
                           "beendet werden");
    }
    if (dialog == "notice") {
        return ExecuteMessageDialog(owner, "Die Tabellen werden gelesen.", MessageKind::Notice,
                                    MessageButtons{}, 30);
    }
    if (dialog == "error") {
        ShowErrorDisplay(owner, "Zugriff verweigert");
        return 0;
    }
    if (dialog == "shortcuts") {
        ShowShortcutRows(owner, test::MainWindowShortcutRows());
        return 0;
    }
    if (dialog == "about") {
        return ShowAboutBox(owner,
                            {"Konnexa Version 1.0.0.0 - Verbindungen und Netzwerktabellen im Blick",
                             texts::AboutGreeting("C:\\Program Files\\Konnexa\\README.md"),
                             std::string(texts::kOpenDocumentation)});
    }
    if (dialog == "save") {
        // The optional file name becomes 1 when a name was chosen and 0 when the dialog was
        // cancelled.
        return AskSaveFileName(owner,
                               {"Dateiname für Protokoll angeben", "Text Dokumente (*.txt)|*.txt|",
                                ".txt", "C:\\", "Verbindungen.txt"})
            .has_value();
    }
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Only three arguments in this exact order take this path; "--show" with more arguments falls
    // through to GoogleTest.
    if (argc == 3 && std::strcmp(argv[1], "--show") == 0) {
        // A stand-in for the main window, so that the dialog is framed as it is there.
        HWND owner = CreateWindowExW(0, L"STATIC", L"Besitzer", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     40, 40, 900, 700, nullptr, nullptr, nullptr, nullptr);
        // Show returns only after the dialog has ended; its result is not used, and the owner is
        // destroyed afterwards.
        Show(owner, argv[2]);
        DestroyWindow(owner);
        return 0;
    }
    // InitGoogleTest removes the flags it understands from argc and argv before the suites run.
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#pragma once

namespace konnexa {

// Decides which showings and activations of the main window refresh the page: the first
// showing once, and each return to the window from another program. Coming back from one of
// the program's own windows (the error display, a message dialog, the about box) refreshes
// nothing, so a page whose read fails cannot bring its error display back again and again.
class ActivationRefresh {
public:
    // The window is shown for the first time; true once, for the first showing's refresh.
    bool WindowShown();
    // The program lost the input focus to another program.
    void ProgramDeactivated();
    // One of the program's own windows other than the main window became active.
    void OwnWindowActivated();
    // One of the program's own windows other than the main window was closed; the main
    // window's next activation is the return from it.
    void OwnWindowClosed();
    // The program brought its window back and refreshed the page itself (the tray icon's open
    // command); the activation that follows adds no second refresh.
    void ReturnRefreshed();
    // The main window became active; true when the page is to be refreshed.
    bool MainWindowActivated();

private:
    bool shown_ = false;
    bool fromOutside_ = false;
    bool backFromOwnWindow_ = false;
};

}  // namespace konnexa

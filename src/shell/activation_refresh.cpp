#include "shell/activation_refresh.h"

namespace konnexa {

bool ActivationRefresh::WindowShown() {
    if (shown_) {
        return false;
    }
    shown_ = true;
    // The activation that comes with the first showing belongs to it.
    fromOutside_ = false;
    return true;
}

void ActivationRefresh::ProgramDeactivated() {
    fromOutside_ = true;
}

void ActivationRefresh::OwnWindowActivated() {
    fromOutside_ = false;
    backFromOwnWindow_ = true;
}

void ActivationRefresh::OwnWindowClosed() {
    backFromOwnWindow_ = true;
}

void ActivationRefresh::ReturnRefreshed() {
    fromOutside_ = false;
}

bool ActivationRefresh::MainWindowActivated() {
    // A desktop may let the focus go astray for a moment while a dialog closes; the return
    // from the program's own window still counts as such.
    const bool refresh = shown_ && fromOutside_ && !backFromOwnWindow_;
    fromOutside_ = false;
    backFromOwnWindow_ = false;
    return refresh;
}

}  // namespace konnexa

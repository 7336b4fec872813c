// Closing, minimising into the notification area and coming back from it, handed to the shell.
#include "qt/main_form.h"

namespace konnexa {

void TMainForm::FormCloseQuery(bool& canClose) {
    if (!shell_.CloseRequested()) {
        canClose = false;
    }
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

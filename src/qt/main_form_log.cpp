// The options page's file name controls, handed to the shell.
#include <QLineEdit>

#include "qt/main_form.h"

namespace konnexa {

void TMainForm::Button1Click() {
    shell_.Button1Click();
}

void TMainForm::Edit1Exit() {
    shell_.LogFileNameEdited(Edit1->text().toStdString());
}

}  // namespace konnexa

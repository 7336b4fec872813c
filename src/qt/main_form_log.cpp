// The connection log's save commands and the options page's file name controls, handed to the
// shell.
#include <QLineEdit>

#include "qt/main_form.h"

namespace konnexa {

void TMainForm::actSaveExecute() {
    shell_.actSaveExecute();
}

void TMainForm::actSaveAsExecute(QObject* sender) {
    shell_.actSaveAsExecute(sender != nullptr);
}

void TMainForm::actAppendExecute() {
    shell_.actAppendExecute();
}

void TMainForm::actAutosaveExecute() {
    shell_.actAutosaveExecute();
}

void TMainForm::Button1Click() {
    shell_.Button1Click();
}

void TMainForm::Edit1Exit() {
    shell_.LogFileNameEdited(Edit1->text().toStdString());
}

}  // namespace konnexa

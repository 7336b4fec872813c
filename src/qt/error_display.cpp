#include "qt/error_display.h"

#include <QMessageBox>

#include "qt/dialog_frame.h"
#include "qt/texts.h"

namespace konnexa {

// Builds and shows the standard error message: a final "." is added when the last character sorts
// after ".", and the text appears in a modal critical box with a dialog frame.
QString ErrorDisplayText(const QString& message) {
    // For example, "Failed" gains a ".", while "Failed!" stays, because "!" sorts before ".".
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, texts::ApplicationTitle(), ErrorDisplayText(message),
                    QMessageBox::Ok, parent);
    UseDialogFrame(box);
    box.exec();
}

}  // namespace konnexa

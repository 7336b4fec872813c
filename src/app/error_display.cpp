/*
 * Gives an error text a final full stop and shows it in a modal critical box under the
 * application's title.
 */
#include "app/error_display.h"

#include <QMessageBox>

#include "app/texts.h"

namespace konnexa {

QString ErrorDisplayText(const QString& message) {
    // Only a last character above '.' adds one: "Failed" gains it, while "Failed!" stays as it is.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, texts::ApplicationTitle(), ErrorDisplayText(message),
                    QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace konnexa

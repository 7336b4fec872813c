#include "app/error_display.h"

#include <QMessageBox>

#include "app/texts.h"

namespace konnexa {

QString ErrorDisplayText(const QString& message) {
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

void ShowWarningBox(QWidget* parent, const QString& message) {
    // The texts break lines with a carriage return alone, which a label does not show.
    QString shown = message;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Warning, texts::ApplicationTitle(), shown, QMessageBox::Ok,
                    parent);
    box.exec();
}

}  // namespace konnexa

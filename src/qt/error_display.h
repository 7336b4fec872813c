#pragma once

#include <QString>

class QWidget;

namespace konnexa {

// The message of the standard error display: one "." is added when the last character sorts
// after ".".
QString ErrorDisplayText(const QString& message);

// The standard error display: a message box with the critical icon, the application title as
// caption and the message, above parent.
void ShowErrorBox(QWidget* parent, const QString& message);

}  // namespace konnexa

#pragma once

#include <QString>

namespace konnexa::texts {

// The program's own texts.
inline QString SocketLayerFailed() {  // 65292
    return QStringLiteral(
        "Winsock konnte nicht initialisiert werden.\r\rDas Programm muss beendet werden");
}
inline QString SaveHintPrefix() {  // two blanks before the file name
    return QStringLiteral("Speichern  ");
}
inline QString ApplicationTitle() {
    return QStringLiteral("Konnexa");
}
// The designed caption; "[x]" becomes the version.
inline QString DesignedCaption() {
    return QStringLiteral("Konnexa Version [x] - Verbindungen und Netzwerktabellen im Blick");
}
inline QString CannotCreateFolder() {
    return QStringLiteral("Verzeichnis kann nicht erstellt werden");
}
inline QString SaveLogTitle() {
    return QStringLiteral("Dateiname für Protokoll angeben");
}
inline QString SaveLogFilter() {
    return QStringLiteral("Text Dokumente (*.txt)");
}
inline QString EstablishedStateName() {
    return QStringLiteral("HERGESTELLT");
}

}  // namespace konnexa::texts

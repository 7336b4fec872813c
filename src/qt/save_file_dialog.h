#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace konnexa {

// What the save dialog is asked for: its title, its one filter, the extension added to a name
// without one, the folder it opens in and the proposed name.
struct SaveFileRequest {
    QString title;
    QString filter;
    QString defaultSuffix;
    QString folder;
    QString fileName;
};

// Asks for a file name to save under in Qt's own file dialog, confirming before an existing
// file is replaced; the chosen full name, or nothing when the user cancels.
std::optional<QString> ChooseSaveFile(QWidget* parent, const SaveFileRequest& request);

}  // namespace konnexa

#pragma once

class QDialog;

namespace konnexa {

// Gives a dialog the frame of a dialog: a title bar with the close box alone (or, without
// closeBox, no box at all), no minimise and no maximise button.
void UseDialogFrame(QDialog& dialog, bool closeBox = true);

}  // namespace konnexa

#pragma once

#include <QDialog>

#include <vector>

#include "shell/shortcut_list.h"

class QLabel;
class QTableWidget;

namespace konnexa {

// The shortcut list: every shortcut of the main window with its function; the selected row's
// long hint shows in the header. Escape or the close box closes it.
class TfrmHotKey : public QDialog {
    Q_OBJECT

public:
    TfrmHotKey(QWidget* owner, const std::vector<ShortcutRow>& rows);

    QLabel* acRichLabel1 = nullptr;
    QTableWidget* lv1 = nullptr;

    // Shows the selected row's long hint in the header, or nothing without a selection.
    void lv1SelectItem();

protected:
    // Sees the keys before the list does.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // True when it consumed the key.
    bool FormKeyPress(const QKeyEvent& event);
};

// Shows the shortcut list with the shell's rows modally over owner.
void ShowShortcutList(QWidget* owner, const std::vector<ShortcutRow>& rows);

}  // namespace konnexa

#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QString>

#include <span>
#include <vector>

#include "shell/shortcut_list.h"

class QLabel;
class QTableWidget;

namespace konnexa {

// The text of a shortcut's first key combination in the German names ("Strg+S", "Alt+F4",
// "Nach unten"); empty for no shortcut or a key without a name.
QString ShortcutKeyText(const QKeySequence& shortcut);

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

// Fills the shortcut list from the main window's components and shows it modally over owner.
void ShowShortcutList(QWidget* owner, std::span<const ShortcutComponent> components,
                      const Collator& collator);

}  // namespace konnexa

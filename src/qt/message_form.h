#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "shell/message_kinds.h"
#include "shell/message_layout.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;

namespace konnexa {

// The program's own message dialog: a white area with the kind's icon and the word-wrapped
// message, a grey band with the buttons along the bottom, German captions throughout. Made
// for one message and thrown away after it (see ExecuteMessageDialog).
class TMessageForm : public QDialog {
    Q_OBJECT

public:
    // Builds and lays out the dialog for text; owner is the window it is centred over (none:
    // the screen).
    TMessageForm(QWidget* owner, const QString& text, MessageKind kind, MessageButtons buttons);

    // Starts counting seconds down on timer, which must outlive the dialog's modal loop; at 0
    // the dialog ends with ResultOk. With showCountdown the band shows the seconds left.
    void StartCountdown(QTimer& timer, int seconds, bool showCountdown);
    // One second of the countdown has passed.
    void CountdownTick();

    // Ctrl+C (and no other modifier) copies DialogText to the clipboard; true when it did.
    bool DialogKeyDown(const QKeyEvent& event);
    // The dialog as plain text: caption, message and button captions between underscore lines.
    QString DialogText() const;

    // The buttons in the order of the button table.
    const std::vector<QPushButton*>& Buttons() const { return buttons_; }

    // The close box gives ResultCancel; a dialog without buttons cannot be closed by the user.
    // (Escape presses the cancel button instead, see keyPressEvent.)
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddButtons(MessageButtons buttons, const std::vector<LayoutRect>& places);

    QTimer* CountdownTimer = nullptr;
    int Remaining = 0;
    bool ShowCountdown = false;
    QWidget* Message = nullptr;
    QLabel* BPanel = nullptr;

    QString text_;
    MessageButtons buttonSet_;
    std::vector<QPushButton*> buttons_;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace konnexa

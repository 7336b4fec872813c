#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace konnexa {

// The about box: the program's picture, its name and version in bold, a short greeting that
// says where the documentation is, a button that closes it and one that closes it to open the
// documentation.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    // Result codes of the box.
    static constexpr int ResultOk = 1;
    static constexpr int ResultCancel = 2;
    static constexpr int ResultDocumentation = 4;

    explicit TAboutBox(QWidget* parent = nullptr);

    // Puts text into the title bar and the bold name line, widening the box where the name
    // needs it.
    void SetText(const QString& text);
    // The greeting, which names where the documentation is, and the documentation button's
    // caption.
    void SetGreeting(const QString& greeting, const QString& documentationButton);

    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* Button1 = nullptr;

    // The close box ends the box with ResultCancel; Escape presses OKButton instead.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Shows the about box modally with text as its caption and name line, centred on the screen,
// and returns how it ended: ResultOk for the "ok" button or Escape, ResultDocumentation for the
// documentation button, ResultCancel for the close box.
int ShowAboutBox(const QString& text, const QString& greeting, const QString& documentationButton);

}  // namespace konnexa

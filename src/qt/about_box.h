#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace konnexa {

// The places where the program's documentation (its README) may be, most fitting first: the
// documentation folder of an installation beside programFolder, then, for a program run from
// its build tree, the README of its sources.
QStringList DocumentationCandidates(const QString& programFolder);

// The program's documentation: the first candidate that exists, else the installed place, so
// that the about box can say where the file belongs.
QString DocumentationFile();

// The caption of the about box's button that opens the documentation.
QString DocumentationCaption();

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
int ShowAboutBox(const QString& text);

}  // namespace konnexa

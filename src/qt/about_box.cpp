/*
 * Builds the about box in code with fixed pixel geometry: a sunken, highlighted panel holding the
 * picture, a bold name line and a wrapping greeting, with the "ok" and documentation buttons below
 * it. The constructor places the widgets and puts in designed texts; ShowAboutBox then calls
 * SetText, which widens the box to fit the name, and SetGreeting, centres the box on the primary
 * screen and runs it modally. Each button ends the dialog with its own result code, and reject and
 * keyPressEvent make the close box and Escape end it differently.
 */
#include "qt/about_box.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "qt/dialog_frame.h"
#include "qt/texts.h"
#include "texts/dialogs.h"

namespace konnexa {

namespace {

// The designed client area: the panel's 7 + 453 plus a right margin of 6 makes 466, and SetText
// takes this as its smallest width.
constexpr QSize kClientSize(466, 209);

template <typename Widget>
Widget* Place(Widget* widget, const char* name, QRect bounds) {
    // The object name is what findChild looks for; SetText finds Panel1 by it.
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(bounds);
    return widget;
}

// The text with a break allowed after every "/", so that a long path wraps in the greeting.
QString Breakable(QString text) {
    return text.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    UseDialogFrame(*this);

    auto* panel = Place(new QFrame(this), "Panel1", {7, 8, 453, 161});
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setBackgroundRole(QPalette::Highlight);
    panel->setForegroundRole(QPalette::HighlightedText);
    panel->setAutoFillBackground(true);

    // Children of the panel, so their bounds are measured from the panel's corner.
    ProgramIcon = Place(new QLabel(panel), "ProgramIcon", {14, 16, 60, 59});
    ProgramIcon->setPixmap(QIcon(QStringLiteral(":/konnexa.svg")).pixmap(QSize(60, 59)));
    ProgramIcon->setScaledContents(true);

    ProductName = Place(new QLabel(panel), "ProductName", {88, 16, 348, 16});
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);

    Comments = Place(new QLabel(panel), "Comments", {88, 38, 348, 110});
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    OKButton = Place(new QPushButton(QString::fromUtf8(texts::kAboutOkButton.data()), this),
                     "OKButton", {369, 175, 75, 25});
    Button1 = Place(new QPushButton(this), "Button1", {37, 175, 170, 25});
    // Enter presses the button with the focus; the default mark decides only without one.
    OKButton->setAutoDefault(true);
    Button1->setAutoDefault(true);
    // Both buttons are auto-default, so Enter presses whichever has the focus; Button1 is the
    // default only when neither has it.
    Button1->setDefault(true);
    // done ends exec() with the given code, which ShowAboutBox returns.
    connect(OKButton, &QPushButton::clicked, this, [this] { done(ResultOk); });
    connect(Button1, &QPushButton::clicked, this, [this] { done(ResultDocumentation); });
    setTabOrder(OKButton, Button1);

    // Designed texts, replaced before the box is shown.
    SetText(FromUtf8(texts::kDesignedProductName));
    setWindowTitle(FromUtf8(texts::kDesignedAboutTitle));
    // The box opens with the focus on OK, so Enter at once gives ResultOk.
    OKButton->setFocus();
}

void TAboutBox::SetText(const QString& text) {
    setWindowTitle(text);
    ProductName->setText(text);
    // The name line is as wide as its text; where the desktop's font makes it wider than the
    // designed box, the box grows with it rather than cut it.
    const QSize name = ProductName->sizeHint();
    ProductName->resize(name);
    // The name line starts at x 88 and needs 14 + 13 more. A name 300 wide gives 415, so the width
    // stays 466; a name 400 wide gives 515, making the panel 502 wide, the greeting 397 and OK's x
    // 418.
    const int width = std::max(kClientSize.width(), 88 + name.width() + 14 + 13);
    // The panel is not kept in a member, so it is found by its object name.
    findChild<QFrame*>(QStringLiteral("Panel1"))->resize(width - 13, 161);
    Comments->resize(width - kClientSize.width() + 348, Comments->height());
    // OK keeps its designed distance of 97 from the right edge (466 - 97 = 369).
    OKButton->move(width - 97, OKButton->y());
    setFixedSize(width, kClientSize.height());
}

void TAboutBox::reject() {
    // Gives the close box its own result, ResultCancel, rather than QDialog's rejected code.
    done(ResultCancel);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // Escape with no modifier clicks OK and so ends with ResultOk; without this QDialog would call
    // reject. Escape with a modifier, and every other key, goes to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        OKButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::SetGreeting(const QString& greeting, const QString& documentationButton) {
    Comments->setText(Breakable(greeting));
    Button1->setText(documentationButton);
}

int ShowAboutBox(const QString& text, const QString& greeting, const QString& documentationButton) {
    TAboutBox box;
    box.SetText(text);
    box.SetGreeting(greeting, documentationButton);
    // Without a primary screen the box keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A rect of the box's size is centred on the screen's available area, which leaves out the
        // taskbar, and its top left corner becomes the box's position.
        QRect frame(QPoint(), box.size());
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
    return box.exec();
}

}  // namespace konnexa

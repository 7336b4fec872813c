/*
 * Builds the program's message dialog. The constructor measures the text and the button captions
 * in the dialog's font, hands the sizes to LayoutMessage and places the icon, the message, the
 * grey band and the buttons at the rectangles it returns. MessageText paints with the same
 * wrapping and tab stops that were measured, so the drawn text fits its area. A countdown started
 * by StartCountdown ends the dialog with ResultOk at zero, and Ctrl+C copies the whole dialog as
 * text.
 */
#include "qt/message_form.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextOption>
#include <QTimer>
#include <string>

#include "qt/dialog_frame.h"
#include "qt/texts.h"
#include "shell/message_layout.h"
#include "shell/message_text.h"
#include "texts/dialogs.h"

namespace konnexa {
namespace {

// Used for measuring captions and the message; MessageText sets word wrap and tab stops on its own
// QTextOption to draw the same way.
constexpr int kWrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;

// Tabs stop every eight average characters, as in the platform's text drawing.
int TabStopDistance(const QFontMetrics& metrics) {
    // AverageCharSizeOf turns the advance of kAverageCharLetters and the line height into an
    // average character size; only its width counts for tab stops.
    return 8 * AverageCharSizeOf(metrics.horizontalAdvance(FromUtf8(kAverageCharLetters)),
                                 metrics.height())
                   .x;
}

// The message, word-wrapped with tabs expanded exactly as it was measured.
class MessageText : public QWidget {
public:
    // A painted widget has no text of its own, so the shown text also becomes its accessible name.
    MessageText(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(QTextOption::WordWrap);
        option.setTabStopDistance(TabStopDistance(fontMetrics()));
        painter.drawText(QRectF(rect()), text_, option);
    }

private:
    QString text_;
};

// Warning, Notice and any value outside the listed kinds fall out of the switch to the warning
// icon.
QStyle::StandardPixmap KindIcon(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return QStyle::SP_MessageBoxCritical;
        case MessageKind::Information:
            return QStyle::SP_MessageBoxInformation;
        case MessageKind::Confirmation:
            return QStyle::SP_MessageBoxQuestion;
        case MessageKind::Warning:
        case MessageKind::Notice:
            break;
    }
    return QStyle::SP_MessageBoxWarning;
}

const QString kWaitCaption = QString::fromUtf8(texts::kWaitCaption.data(),
                                               static_cast<qsizetype>(texts::kWaitCaption.size()));

void Place(QWidget& widget, const LayoutRect& rect) {
    widget.setGeometry(rect.left, rect.top, rect.width, rect.height);
}

// Measures the captions of the buttons and the message (or the caption, for a short message)
// in the dialog's font and lays the dialog out.
MessageGeometry MeasureAndLayOut(const QFontMetrics& metrics, const QString& caption,
                                 const QString& text, const QString& shownText,
                                 MessageButtons buttons, int screenWidth) {
    // Layout units come from the same average character size as the tab stops, so the whole dialog
    // scales with its font.
    const MessageLayoutUnits units = LayoutUnits(AverageCharSizeOf(
        metrics.horizontalAdvance(FromUtf8(kAverageCharLetters)), metrics.height()));
    const int tabStops = TabStopDistance(metrics);

    // Captions are measured from an empty rectangle: the widest word counts, "&" does not.
    std::vector<int> captionWidths;
    for (const MessageButton button : buttons.InOrder()) {
        const QString buttonCaption = FromUtf8(ButtonInfo(button).caption);
        captionWidths.push_back(
            metrics
                .boundingRect(QRect(), kWrapFlags | Qt::TextShowMnemonic, buttonCaption, tabStops)
                .width());
    }

    // MeasureCaptionInstead decides from the raw text and caption; the width limit is
    // TextAreaWidth of the screen, and the zero height lets the wrapped text take as many lines as
    // it needs.
    const bool measureCaption = MeasureCaptionInstead(text.toStdString(), caption.toStdString());
    const QRect measured =
        metrics.boundingRect(QRect(0, 0, TextAreaWidth(screenWidth), 0), kWrapFlags,
                             measureCaption ? caption : shownText, tabStops);
    // Every button gets the one width ButtonWidth returns from the minimum button width and the
    // caption widths.
    return LayoutMessage(units, measured.width(), measured.height(),
                         static_cast<int>(captionWidths.size()),
                         ButtonWidth(units.minButtonWidth, captionWidths));
}

}  // namespace

TMessageForm::TMessageForm(QWidget* owner, const QString& text, MessageKind kind,
                           MessageButtons buttons)
    : QDialog(owner), text_(text), buttonSet_(buttons) {
    // Set before any measuring, since the layout below reads QFontMetrics(font()).
    setFont(QApplication::font("QMessageBox"));
    // A dialog frame; a waiting notice has no close box.
    UseDialogFrame(*this, !buttons.Empty());
    // White behind the icon and message; the band overrides this with the button face colour.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    const QString caption =
        FromUtf8(DialogCaption(QGuiApplication::applicationDisplayName().toStdString(), kind));
    setWindowTitle(caption);

    // The text is measured and drawn as DisplayText makes it, while text_ keeps the raw text for
    // DialogText.
    const QString shownText = FromUtf8(DisplayText(text.toStdString()));
    const MessageGeometry geometry = MeasureAndLayOut(
        QFontMetrics(font()), caption, text, shownText, buttons, screen()->geometry().width());
    setFixedSize(geometry.clientWidth, geometry.clientHeight);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(style()
                         ->standardIcon(KindIcon(kind), nullptr, this)
                         .pixmap(kMessageIconSize, kMessageIconSize));
    Place(*image, geometry.icon);

    Message = new MessageText(shownText, this);
    Message->setObjectName(QStringLiteral("Message"));
    Place(*Message, geometry.text);

    // A waiting notice shows kWaitCaption alone until the first tick appends the seconds left.
    BPanel = new QLabel(buttons.Empty() ? kWaitCaption : QString(), this);
    BPanel->setObjectName(QStringLiteral("BPanel"));
    BPanel->setAlignment(Qt::AlignCenter);
    QPalette face = BPanel->palette();
    face.setColor(QPalette::Window, palette().color(QPalette::Button));
    BPanel->setPalette(face);
    BPanel->setAutoFillBackground(true);
    Place(*BPanel, geometry.band);

    AddButtons(buttons, geometry.buttons);
}

void TMessageForm::AddButtons(MessageButtons buttons, const std::vector<LayoutRect>& places) {
    // places holds one rectangle per button in InOrder order, the order in which MeasureAndLayOut
    // counted the captions.
    const MessageButton defaultButton = DefaultButton(buttons);
    const MessageButton cancelButton = CancelButton(buttons);
    const std::vector<MessageButton> members = buttons.InOrder();
    for (std::size_t i = 0; i < members.size(); ++i) {
        const MessageButtonInfo& info = ButtonInfo(members[i]);
        auto* button = new QPushButton(FromUtf8(info.caption), this);
        button->setObjectName(FromUtf8(info.name));
        Place(*button, places[i]);
        // The default button also takes the focus, so Enter presses it.
        if (members[i] == defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
        // Remembered so that Escape can click it in keyPressEvent.
        if (members[i] == cancelButton) {
            cancelButton_ = button;
        }
        // The help button ends nothing: its result 0 leaves the dialog open.
        if (info.result != ResultNone) {
            const int result = info.result;
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        }
        buttons_.push_back(button);
    }
}

// Only a pointer to the timer is kept; the caller owns it.
void TMessageForm::StartCountdown(QTimer& timer, int seconds, bool showCountdown) {
    CountdownTimer = &timer;
    Remaining = seconds;
    ShowCountdown = showCountdown;
    timer.setInterval(1000);
    connect(&timer, &QTimer::timeout, this, &TMessageForm::CountdownTick);
    timer.start();
}

void TMessageForm::CountdownTick() {
    // Example: seconds 3 shows 2, then 1, and the third tick reaches 0, stops the timer and ends
    // with ResultOk; the band never shows 0.
    --Remaining;
    if (ShowCountdown && Remaining > 0) {
        BPanel->setText(kWaitCaption + QString::number(Remaining));
    }
    if (Remaining < 1) {
        if (CountdownTimer != nullptr) {
            CountdownTimer->stop();
        }
        done(ResultOk);
    }
}

bool TMessageForm::DialogKeyDown(const QKeyEvent& event) {
    // The modifiers must equal Ctrl exactly, so Ctrl+Shift+C falls through to the normal key
    // handling.
    if (event.key() != Qt::Key_C || event.modifiers() != Qt::ControlModifier) {
        return false;
    }
    QApplication::beep();
    QGuiApplication::clipboard()->setText(DialogText());
    return true;
}

// Button texts are read from the widgets, so captions reach konnexa::DialogText with their &
// markers as they stand.
QString TMessageForm::DialogText() const {
    std::vector<std::string> captions;
    for (const QPushButton* button : buttons_) {
        captions.push_back(button->text().toStdString());
    }
    return FromUtf8(
        konnexa::DialogText(windowTitle().toStdString(), text_.toStdString(), captions));
}

void TMessageForm::reject() {
    // A waiting notice ignores every close request; only its countdown ends it.
    if (!buttonSet_.Empty()) {
        done(ResultCancel);
    }
}

void TMessageForm::keyPressEvent(QKeyEvent* event) {
    if (DialogKeyDown(*event)) {
        return;
    }
    // QDialog's own Escape handling would call reject and give ResultCancel; clicking the cancel
    // button gives that button's result instead.
    if (event->key() == Qt::Key_Escape) {
        // Escape presses the cancel button; when that is not shown, nothing happens.
        if (cancelButton_ != nullptr) {
            cancelButton_->click();
        }
        return;
    }
    // Other keys, Enter for the default button among them, go to QDialog.
    QDialog::keyPressEvent(event);
}

}  // namespace konnexa

/*
 * Tests the modal message form and two other dialogs under Qt Test, checking their window flags,
 * keyboard and close-box results, focus, clipboard copy, countdown and layout. Dialogs that run
 * modally are driven through WithDialog: local timers, fired inside the dialog's own event loop,
 * find the active TMessageForm and act on it. Dialogs that are only constructed are checked
 * directly. Countdowns are either driven by hand with CountdownTick or left to run in real time.
 * main selects the offscreen platform unless one is set, so the suite can run without a display.
 */
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <initializer_list>

#include "qt/about_box.h"
#include "qt/hot_key_form.h"
#include "qt/message_dialog.h"
#include "qt/message_form.h"
#include "shell/message_layout.h"

namespace konnexa {
namespace {

using B = MessageButton;

const QString kQuestion = QStringLiteral("Soll die Verbindung wirklich getrennt werden?");

// Runs open(), which shows a modal message dialog, and act on that dialog once it is up and
// active. A dialog still open after a generous deadline is ended with -1, so that a failing
// test cannot hang.
int WithDialog(const std::function<int()>& open, const std::function<void(TMessageForm&)>& act) {
    // Set before the wait below, which spins the event loop, so act runs at most once even if the
    // callback is re-entered.
    bool acted = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // qobject_cast yields null for any other modal widget, so polling continues until the
        // message form itself is the active modal.
        auto* form = qobject_cast<TMessageForm*>(QApplication::activeModalWidget());
        if (form == nullptr || acted) {
            return;
        }
        acted = true;
        poll.stop();
        // A dialog that never becomes active shows up as a wrong focus or result below.
        (void)QTest::qWaitForWindowActive(form, 20000);
        act(*form);
    });
    // Needs to outlast every real-time countdown in this suite; the longest waits about ten
    // seconds.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] {
        if (auto* form = qobject_cast<TMessageForm*>(QApplication::activeModalWidget())) {
            form->done(-1);
        }
    });
    poll.start();
    deadline.start(60000);
    // open() blocks in the dialog's event loop, and both timers above fire from inside it.
    return open();
}

// Keys go to whichever widget has focus, as a user's would; falling back to the form still
// delivers the key when nothing is focused.
QWidget* KeyTarget(TMessageForm& form) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : &form;
}

// An empty string means no widget has focus, so a focus check against a button name fails visibly.
QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus->objectName() : QString();
}

QString BandCaption(const TMessageForm& form) {
    return form.findChild<QLabel*>(QStringLiteral("BPanel"))->text();
}

}  // namespace

// Qt Test runs each private slot as a test; keysAndCloseBox_data feeds rows to keysAndCloseBox,
// which runs once per row.
class MessageFormTest : public QObject {
    Q_OBJECT

private slots:
    void keysAndCloseBox_data();
    void keysAndCloseBox();
    void helpLeavesTheDialogOpen();
    void copiesItselfOnCtrlCOnly();
    void countdownShowsTheSecondsLeft();
    void countdownEndsWithOk();
    void waitingNoticeCannotBeClosed();
    void layoutFollowsTheText();
    void dialogsHaveOnlyACloseBox();
};

// Constructs the dialogs without showing them and checks only their window flags.
void MessageFormTest::dialogsHaveOnlyACloseBox() {
    TMessageForm message(nullptr, QStringLiteral("Text"), MessageKind::Information,
                         MessageButtons{B::OK});
    TAboutBox about;
    TfrmHotKey shortcuts(nullptr, {});
    for (const QDialog* dialog :
         std::initializer_list<const QDialog*>{&message, &about, &shortcuts}) {
        const Qt::WindowFlags flags = dialog->windowFlags();
        // The frame asks for what it shows, so the window manager adds nothing.
        QVERIFY2(flags.testFlag(Qt::CustomizeWindowHint), qPrintable(dialog->objectName()));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(dialog->windowType(), Qt::Dialog);
    }
    // A waiting notice has no close box either.
    TMessageForm waiting(nullptr, QStringLiteral("Bitte warten"), MessageKind::Information, {});
    QVERIFY(!waiting.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!waiting.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

// Each row gives a button set as bits, the object name expected to hold focus on opening, an
// action name and the value MessageDialog must return.
void MessageFormTest::keysAndCloseBox_data() {
    QTest::addColumn<quint16>("buttons");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");

    // Bits() packs a button set into a quint16 so it can travel through a data column; the test
    // rebuilds it with FromBits.
    const quint16 yesNo = MessageButtons{B::Yes, B::No}.Bits();
    const quint16 ok = MessageButtons{B::OK}.Bits();
    const quint16 okCancel = MessageButtons{B::OK, B::Cancel}.Bits();
    const quint16 cancel = MessageButtons{B::Cancel}.Bits();
    const quint16 yesNoCancel = MessageButtons{B::Yes, B::No, B::Cancel}.Bits();
    const quint16 abortRetryIgnore = MessageButtons{B::Abort, B::Retry, B::Ignore}.Bits();
    const QString enter = QStringLiteral("Return");
    const QString escape = QStringLiteral("Escape");
    // Close is not a key: the test calls close() on the form, as clicking the close box would.
    const QString close = QStringLiteral("Close");

    QTest::newRow("yes/no, Enter") << yesNo << QStringLiteral("Yes") << enter << 6;
    QTest::newRow("yes/no, Escape") << yesNo << QStringLiteral("Yes") << escape << 7;
    QTest::newRow("yes/no, close box") << yesNo << QStringLiteral("Yes") << close << 2;
    QTest::newRow("ok, Enter") << ok << QStringLiteral("OK") << enter << 1;
    QTest::newRow("ok, Escape") << ok << QStringLiteral("OK") << escape << 1;
    QTest::newRow("ok/cancel, Enter") << okCancel << QStringLiteral("OK") << enter << 1;
    QTest::newRow("ok/cancel, Escape") << okCancel << QStringLiteral("OK") << escape << 2;
    // The default would be Retry, which is not shown: the focus starts on the first button.
    QTest::newRow("cancel, Enter") << cancel << QStringLiteral("Cancel") << enter << 2;
    QTest::newRow("cancel, Escape") << cancel << QStringLiteral("Cancel") << escape << 2;
    QTest::newRow("yes/no/cancel, Escape") << yesNoCancel << QStringLiteral("Yes") << escape << 2;
    QTest::newRow("abort/retry/ignore, Enter")
        << abortRetryIgnore << QStringLiteral("Retry") << enter << 4;
    // The cancel button would be OK, which is not shown: Escape does nothing.
    QTest::newRow("abort/retry/ignore, Escape, then close box")
        << abortRetryIgnore << QStringLiteral("Retry") << escape << 2;
}

// Opens each button set through MessageDialog, records the starting focus, performs the action and
// compares the returned value.
void MessageFormTest::keysAndCloseBox() {
    QFETCH(quint16, buttons);
    QFETCH(QString, focus);
    QFETCH(QString, action);
    QFETCH(int, result);

    QString focusAtStart;
    bool stillOpenAfterEscape = false;
    const int got = WithDialog(
        [&] {
            return MessageDialog(kQuestion, MessageKind::Confirmation,
                                 MessageButtons::FromBits(buttons));
        },
        [&](TMessageForm& form) {
            focusAtStart = FocusName();
            if (action == QStringLiteral("Close")) {
                form.close();
                return;
            }
            // Return and Escape are sent to the focused widget, so Return exercises the button
            // that holds focus.
            QTest::keyClick(KeyTarget(form),
                            action == QStringLiteral("Return") ? Qt::Key_Return : Qt::Key_Escape);
            // If the key left the dialog up, it is closed here so that exec returns and the test
            // can continue.
            if (form.isVisible()) {
                stillOpenAfterEscape = true;
                form.close();
            }
        });
    QCOMPARE(focusAtStart, focus);
    QCOMPARE(got, result);
    // Only the row tagged "abort/retry/ignore, Escape, then close box" expects Escape to leave the
    // dialog open; in every other row it must close.
    QCOMPARE(stillOpenAfterEscape, QByteArray(QTest::currentDataTag()).contains("then close"));
}

// Clicking Help must not end the dialog; a later OK click must still return 1.
void MessageFormTest::helpLeavesTheDialogOpen() {
    bool openAfterHelp = false;
    const int got = WithDialog(
        [] {
            return MessageDialog(QStringLiteral("Mit Hilfe"), MessageKind::Information,
                                 {B::OK, B::Help});
        },
        [&](TMessageForm& form) {
            form.findChild<QPushButton*>(QStringLiteral("Help"))->click();
            // Lets any queued reaction to the Help click run before visibility is sampled.
            QCoreApplication::processEvents();
            openAfterHelp = form.isVisible();
            form.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        });
    QVERIFY(openAfterHelp);
    QCOMPARE(got, 1);
}

// Only plain Ctrl+C copies; Ctrl+Shift+C, Ctrl+Alt+C and C alone must leave the clipboard
// untouched.
void MessageFormTest::copiesItselfOnCtrlCOnly() {
    TMessageForm form(nullptr, kQuestion, MessageKind::Confirmation, {B::Yes, B::No});
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString marker = QStringLiteral("unverändert");

    for (const Qt::KeyboardModifiers modifiers :
         {Qt::ControlModifier | Qt::ShiftModifier, Qt::ControlModifier | Qt::AltModifier,
          Qt::KeyboardModifiers(Qt::NoModifier)}) {
        // Reset before each key, so a copy by any of the three combinations shows up as a changed
        // clipboard.
        clipboard->setText(marker);
        QTest::keyClick(KeyTarget(form), Qt::Key_C, modifiers);
        QCOMPARE(clipboard->text(), marker);
    }

    QTest::keyClick(KeyTarget(form), Qt::Key_C, Qt::ControlModifier);
    // The copy frames caption, message and button captions between rule lines with CRLF endings;
    // each button caption is followed by three spaces.
    QCOMPARE(clipboard->text(), QStringLiteral("___________________________\r\n"
                                               "Konnexa : Bitte bestätigen Sie\r\n"
                                               "___________________________\r\n"
                                               "Soll die Verbindung wirklich getrennt werden?\r\n"
                                               "___________________________\r\n"
                                               "Ja   Nein   \r\n"
                                               "___________________________\r\n"));
    // Copying must not close the form.
    QVERIFY(form.isVisible());
}

void MessageFormTest::countdownShowsTheSecondsLeft() {
    // Driven tick by tick: the timer is started and stopped at once.
    TMessageForm notice(nullptr, QStringLiteral("Bitte haben Sie etwas Geduld."),
                        MessageKind::Notice, {});
    QTimer noticeTimer;
    // The trailing flag is true here and false for the question below.
    notice.StartCountdown(noticeTimer, 10, true);
    QCOMPARE(noticeTimer.interval(), 1000);
    noticeTimer.stop();
    // Before any tick the band shows the waiting text with no number yet.
    QCOMPARE(BandCaption(notice), QStringLiteral("Bitte warten  "));
    // With 10 seconds, ticks one to nine show 9 down to 1 and leave result() at 0; the tenth tick
    // ends the dialog with result 1.
    for (int left = 9; left >= 1; --left) {
        notice.CountdownTick();
        QCOMPARE(BandCaption(notice), QStringLiteral("Bitte warten  ") + QString::number(left));
        QCOMPARE(notice.result(), 0);
    }
    notice.CountdownTick();
    QCOMPARE(notice.result(), 1);

    // With buttons the band stays without caption.
    TMessageForm question(nullptr, kQuestion, MessageKind::Confirmation, {B::Yes, B::No});
    QTimer questionTimer;
    // A two-second countdown on a form with buttons: the first tick keeps the dialog running, the
    // second ends it.
    question.StartCountdown(questionTimer, 2, false);
    questionTimer.stop();
    question.CountdownTick();
    QCOMPARE(BandCaption(question), QString());
    QCOMPARE(question.result(), 0);
    question.CountdownTick();
    QCOMPARE(question.result(), 1);
}

// The act does nothing, so only the one-second countdown can end the dialog; it must return 1 even
// though only Yes and No are shown.
void MessageFormTest::countdownEndsWithOk() {
    const int got = WithDialog(
        [] {
            return ExecuteMessageDialog(kQuestion, MessageKind::Confirmation, {B::Yes, B::No}, 1);
        },
        [](TMessageForm&) {});
    QCOMPARE(got, 1);
}

void MessageFormTest::waitingNoticeCannotBeClosed() {
    // Starts true, so if the form were never reached the no-close-box check below fails.
    bool hasCloseBox = true;
    bool openAfterClose = false;
    bool openAfterEscape = false;
    QString band;
    QElapsedTimer clock;
    clock.start();
    const int got = WithDialog(
        [] {
            return ExecuteMessageDialog(QStringLiteral("Bitte warten Sie."), MessageKind::Notice,
                                        {}, 2);
        },
        [&](TMessageForm& form) {
            hasCloseBox = form.windowFlags().testFlag(Qt::WindowCloseButtonHint);
            band = BandCaption(form);
            // Both close() and Escape must be ignored while the notice waits; visibility is
            // sampled right after each.
            form.close();
            openAfterClose = form.isVisible();
            QTest::keyClick(&form, Qt::Key_Escape);
            openAfterEscape = form.isVisible();
        });
    // The dialog still ends with 1 once its countdown runs out.
    QCOMPARE(got, 1);
    QVERIFY(!hasCloseBox);
    QVERIFY(openAfterClose);
    QVERIFY(openAfterEscape);
    QVERIFY(band.startsWith(QStringLiteral("Bitte warten  ")));
    // At least ten seconds however few were asked; the timer may fire a little early.
    QVERIFY2(clock.elapsed() >= 9000, qPrintable(QString::number(clock.elapsed())));
}

void MessageFormTest::layoutFollowsTheText() {
    const QString longText = QStringLiteral(
        "Diese Nachricht ist mit Absicht so lang, dass sie auf keinen Fall in ein Viertel der "
        "Bildschirmbreite passt und darum auf mehrere Zeilen umbrochen werden muss.");
    TMessageForm form(nullptr, longText, MessageKind::Warning, {B::Abort, B::Retry, B::Ignore});
    const QFontMetrics metrics(form.font());
    // TextAreaWidth derives the widest allowed message area from the screen width.
    const int area = TextAreaWidth(form.screen()->geometry().width());
    const QWidget* message = form.findChild<QWidget*>(QStringLiteral("Message"));
    QVERIFY(message->width() <= area);
    // At least two line heights proves the long text was wrapped.
    QVERIFY(message->height() >= 2 * metrics.height());
    QVERIFY(message->x() > form.findChild<QLabel*>(QStringLiteral("Image"))->geometry().right());

    // The average character size comes from the width of kAverageCharLetters and the font height,
    // as in the form.
    const AverageCharSize charSize = AverageCharSizeOf(
        metrics.horizontalAdvance(QString::fromLatin1(kAverageCharLetters)), metrics.height());
    const MessageLayoutUnits units = LayoutUnits(charSize);
    const auto& buttons = form.Buttons();
    // Exactly the three requested buttons are created.
    QCOMPARE(buttons.size(), std::size_t{3});
    for (const QPushButton* button : buttons) {
        QCOMPARE(button->width(), buttons.front()->width());
        QVERIFY(button->width() >= units.minButtonWidth);
    }
    // QRect::right() is left plus width minus one, so adding one gives the right edge; the last
    // button ends one horizontal spacing from the form's edge.
    QCOMPARE(buttons.back()->geometry().right() + 1, form.width() - units.horizontalSpacing);
    // The band labelled BPanel runs down to the form's bottom edge.
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("BPanel"))->geometry().bottom() + 1,
             form.height());

    // A message with fewer characters than the caption is measured on the caption.
    TMessageForm shortForm(nullptr, QStringLiteral("Kurz."), MessageKind::Confirmation, {B::OK});
    const int shortWidth = shortForm.findChild<QWidget*>(QStringLiteral("Message"))->width();
    // One pixel of tolerance allows for rounding between the form's measurement and this one.
    QVERIFY2(std::abs(shortWidth - metrics.horizontalAdvance(shortForm.windowTitle())) <= 1,
             qPrintable(QString::number(shortWidth)));

    // A tab reaches the next stop of eight average characters.
    const QString afterTab = QStringLiteral("Konnexa 1.0 (Test)");
    TMessageForm tabForm(nullptr, QStringLiteral("Name:\t") + afterTab, MessageKind::Information,
                         {B::OK});
    const int tabWidth = tabForm.findChild<QWidget*>(QStringLiteral("Message"))->width();
    // Eight average characters before the text after the tab, minus one pixel for rounding, is the
    // least width expected.
    QVERIFY2(tabWidth >= 8 * charSize.x + metrics.horizontalAdvance(afterTab) - 1,
             qPrintable(QString::number(tabWidth)));
}

}  // namespace konnexa

int main(int argc, char** argv) {
    // A platform set by the caller is kept; otherwise tests run offscreen so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Set before any form is built, as the tests construct forms after this point.
    QApplication::setApplicationName(QStringLiteral("Konnexa"));
    konnexa::MessageFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "message_form_test.moc"

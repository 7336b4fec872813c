/*
 * Builds the options tab: a framed Panel1 with the refresh-interval slider, the auto-refresh,
 * autosave and append check boxes and the log file name field with its choose button, placed at
 * fixed rectangles and kept centred in the tab. The check boxes mirror command actions, while the
 * slider, the button and leaving the field report to MainShell. ShowTrackBar and
 * ShowLogFileNameText write the shell's values back without feeding them in again, and every
 * handler runs through Guarded in the shell's cycle.
 */
#include "qt/options_page.h"

#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>

#include <algorithm>

#include "qt/command_actions.h"
#include "qt/page_parts.h"
#include "qt/texts.h"
#include "shell/main_shell.h"
#include "shell/page_layout.h"
#include "shell/window_bounds.h"
#include "shell/window_layout.h"
#include "texts/options_page.h"

namespace konnexa {

namespace {

// Places a control of the options panel; one without a size of its own takes its text's.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, const WindowRect& place) {
    widget->setObjectName(QString::fromLatin1(name));
    // adjustSize gives the control its text's size first, which stays when place has no width or
    // height.
    widget->adjustSize();
    widget->move(place.left, place.top);
    if (place.width > 0 && place.height > 0) {
        // Never smaller than the text needs in the desktop's font.
        const QSize needed = widget->sizeHint();
        // Example: a place 80 wide for a label whose text needs 95 pixels ends up 95 wide.
        widget->resize(std::max(place.width, needed.width()),
                       std::max(place.height, needed.height()));
    }
    return widget;
}

}  // namespace

OptionsPage::OptionsPage(QTabWidget& pages, MainShell& shell, const CommandActions& commands)
    : shell_(shell), commands_(commands) {
    // Its resizing reaches the window's application-wide event filter, which centres Panel1.
    TabSheet8 = AddPage(pages, "TabSheet8", FromUtf8(kPageCaptions[PageOptions]));

    Panel1 = new QFrame(TabSheet8);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setFrameShadow(QFrame::Plain);
    // Panel1 keeps this fixed size; only its position follows the tab, through CentrePanel1.
    Panel1->resize(kOptionsPanelWidth, kOptionsPanelHeight);

    Label2 =
        Place(new QLabel(FromUtf8(texts::kIntervalLabel), Panel1), "Label2", kIntervalLabelPlace);
    TrackBar1 = new QSlider(Qt::Horizontal, Panel1);
    TrackBar1->setRange(kShortestIntervalSeconds, kLongestIntervalSeconds);
    TrackBar1->setValue(kShortestIntervalSeconds);
    TrackBar1->setStatusTip(FromUtf8(texts::kIntervalHint));
    Place(TrackBar1, "TrackBar1", kTrackBarPlace);
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this] { Guarded([this] { TrackBar1Change(); }); });
    Label1 = Place(new QLabel(FromUtf8(texts::kDesignedSecondsText), Panel1), "Label1",
                   kSecondsLabelPlace);
    Label1->setMinimumWidth(110);

    CheckBox1 = Place(BindCheckBox(new QCheckBox(Panel1), CommandId::AutoRefresh), "CheckBox1",
                      kAutoRefreshBoxPlace);
    CheckBox3 = Place(BindCheckBox(new QCheckBox(Panel1), CommandId::Autosave), "CheckBox3",
                      kAutosaveBoxPlace);

    Label3 =
        Place(new QLabel(FromUtf8(texts::kLogFileLabel), Panel1), "Label3", kLogFileLabelPlace);
    Edit1 = new QLineEdit(FromUtf8(texts::kDesignedLogFileText), Panel1);
    Edit1->setStatusTip(FromUtf8(texts::kLogFileHint));
    // The field starts from Label3's actual right edge, which depends on the font, so the label
    // must be placed first.
    const WindowRect editPlace = LogFileEditPlace(Label3->geometry().right());
    Place(Edit1, "Edit1", editPlace);
    // Place may have widened the field to its size hint; this restores the computed width and
    // keeps the height.
    Edit1->resize(editPlace.width, Edit1->height());
    Button1 = Place(new QPushButton(FromUtf8(texts::kChooseLogFileButton), Panel1), "Button1",
                    kLogFileButtonPlace);
    // The button keeps exactly its layout size, whatever its size hint asks for later.
    Button1->setFixedSize(kLogFileButtonPlace.width, kLogFileButtonPlace.height);
    CheckBox2 =
        Place(BindCheckBox(new QCheckBox(Panel1), CommandId::Append), "CheckBox2", kAppendBoxPlace);
    // Leaving Edit1 reaches the window's application-wide event filter, which runs Edit1Exit.
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });

    QWidget::setTabOrder(TrackBar1, CheckBox1);
    QWidget::setTabOrder(CheckBox1, Edit1);
    QWidget::setTabOrder(Edit1, Button1);
    QWidget::setTabOrder(Button1, CheckBox2);
    QWidget::setTabOrder(CheckBox2, CheckBox3);
}

QCheckBox* OptionsPage::BindCheckBox(QCheckBox* box, CommandId id) {
    QAction* command = commands_.Action(id);
    // sync copies the text, check and enabled state from the action, and the connection to changed
    // keeps the box following the action.
    const auto sync = [box, command] {
        box->setText(command->iconText());
        box->setChecked(command->isChecked());
        box->setEnabled(command->isEnabled());
    };
    sync();
    connect(command, &QAction::changed, box, sync);
    // The command decides its check; the box only shows it.
    connect(box, &QCheckBox::clicked, this, [box, command] {
        // The click has already toggled the box; resetting it first leaves the check to the
        // action, whose changed signal runs sync after trigger.
        box->setChecked(command->isChecked());
        command->trigger();
    });
    return box;
}

void OptionsPage::WatchEvent(QObject* watched, QEvent* event) {
    // Only resizes of the tab itself recentre the panel.
    if (event->type() == QEvent::Resize && watched == TabSheet8) {
        CentrePanel1();
    } else if (event->type() == QEvent::FocusOut) {
        // A menu or another window taking the focus for a while does not leave the field.
        if (const auto reason = static_cast<QFocusEvent*>(event)->reason();
            watched == static_cast<QObject*>(Edit1) && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason) {
            Guarded([this] { Edit1Exit(); });
        }
    }
}

void OptionsPage::CentrePanel1() {
    // Either widget may still be missing while the page is being built; then nothing moves.
    if (Panel1 == nullptr || TabSheet8 == nullptr) {
        return;
    }
    const WindowRect place =
        CentredPanel(TabSheet8->width(), TabSheet8->height(), Panel1->width(), Panel1->height());
    Panel1->move(place.left, place.top);
}

void OptionsPage::ShowTrackBar(int position, std::string_view text) {
    CentrePanel1();
    {
        const QSignalBlocker quiet(TrackBar1);  // the shell set the interval already
        TrackBar1->setValue(position);
    }
    Label1->setText(FromUtf8(text));
}

void OptionsPage::ShowLogFileNameText(std::string_view text) {
    Edit1->setText(FromUtf8(text));
}

void OptionsPage::TrackBar1Change() {
    shell_.TrackBarMoved(TrackBar1->value());
}

void OptionsPage::Button1Click() {
    shell_.Button1Click();
}

void OptionsPage::Edit1Exit() {
    shell_.LogFileNameEdited(Edit1->text().toStdString());
}

// Every handler of the page runs through konnexa::Guarded with the shell's cycle.
void OptionsPage::Guarded(const std::function<void()>& handler) {
    konnexa::Guarded(shell_.Cycle(), handler);
}

}  // namespace konnexa

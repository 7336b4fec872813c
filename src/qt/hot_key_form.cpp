/*
 * Builds the modal shortcut list: a white header label above a two-column table of keys and
 * functions, filled from the shell's rows. Each row's long hint rides on its keys cell under a
 * private role. When the selection changes, lv1SelectItem copies the selected row's hint into the
 * header. Escape is caught both by an event filter on the table and by the dialog's own key
 * handler, and either ends the dialog with result 1. ShowShortcutList builds one on the stack and
 * runs it modally.
 */
#include "qt/hot_key_form.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "qt/dialog_frame.h"
#include "qt/texts.h"
#include "texts/dialogs.h"

namespace konnexa {

namespace {

// One past Qt::UserRole, so the hint never clashes with the cell's display text; lv1SelectItem
// reads it back from the column 0 cell.
constexpr int kLongHintRole = Qt::UserRole + 1;

// Names the widget and hands it back, so it can be named where it is made.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

TfrmHotKey::TfrmHotKey(QWidget* owner, const std::vector<ShortcutRow>& rows) : QDialog(owner) {
    setObjectName(QStringLiteral("frmHotKey"));
    setWindowTitle(FromUtf8(texts::ShortcutListTitle()));
    UseDialogFrame(*this);
    setFixedSize(415, 344);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel3 = Named(new QFrame(this), "Panel3");
    panel3->setFrameShape(QFrame::Panel);
    panel3->setFrameShadow(QFrame::Sunken);
    panel3->setFixedHeight(42);
    auto* headerLayout = new QVBoxLayout(panel3);
    headerLayout->setContentsMargins(1, 1, 1, 1);
    acRichLabel1 = Named(new QLabel(panel3), "acRichLabel1");
    // A hint is shown as it is written, never read as markup.
    acRichLabel1->setTextFormat(Qt::PlainText);
    acRichLabel1->setWordWrap(true);
    acRichLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    acRichLabel1->setMargin(6);
    acRichLabel1->setAutoFillBackground(true);
    QPalette white = acRichLabel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    acRichLabel1->setPalette(white);
    headerLayout->addWidget(acRichLabel1);
    layout->addWidget(panel3);

    auto* panel2 = Named(new QFrame(this), "Panel2");
    auto* listLayout = new QVBoxLayout(panel2);
    listLayout->setContentsMargins(0, 0, 0, 0);
    // The row count is fixed from rows before filling, and the loop below sets both cells of every
    // row.
    lv1 = Named(new QTableWidget(static_cast<int>(rows.size()), 2, panel2), "lv1");
    lv1->setHorizontalHeaderLabels(
        {FromUtf8(texts::kShortcutKeysColumn), FromUtf8(texts::kShortcutFunctionColumn)});
    lv1->setShowGrid(true);
    lv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv1->setSelectionMode(QAbstractItemView::SingleSelection);
    lv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv1->setWordWrap(false);
    lv1->verticalHeader()->hide();
    lv1->verticalHeader()->setDefaultSectionSize(lv1->fontMetrics().height() + 4);
    lv1->horizontalHeader()->setSectionsClickable(false);
    lv1->horizontalHeader()->setHighlightSections(false);
    lv1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lv1->horizontalHeader()->resizeSection(0, 120);
    lv1->horizontalHeader()->setStretchLastSection(true);
    // The list takes the current palette's tooltip colours for its background and text.
    QPalette info = lv1->palette();
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    info.setColor(QPalette::Text, info.color(QPalette::ToolTipText));
    lv1->setPalette(info);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const ShortcutRow& source = rows[static_cast<std::size_t>(row)];
        auto* keys = new QTableWidgetItem(QString::fromStdString(source.keys));
        keys->setData(kLongHintRole, QString::fromStdString(source.longHint));
        lv1->setItem(row, 0, keys);
        lv1->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(source.function)));
    }
    listLayout->addWidget(lv1);
    layout->addWidget(panel2, 1);

    // Connected before row 0 is selected below, so that first selection already fills the header
    // with row 0's hint.
    connect(lv1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { lv1SelectItem(); });
    // The table holds focus, so its key presses reach this dialog's filter before the table
    // handles them.
    lv1->installEventFilter(this);
    if (!rows.empty()) {
        lv1->selectRow(0);
    }
    lv1->setFocus();

    // Without an owner the window system places it. With one, the fixed 415 by 344 frame is
    // centred on the owner's frame: an owner centre of (600,400) gives a top-left of (393,229).
    if (owner != nullptr) {
        QRect frame(QPoint(), size());
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
}

// selectedRows gives the column 0 index of each fully selected row. Single selection makes that at
// most one, and it is the keys cell carrying the hint. An empty selection clears the header.
void TfrmHotKey::lv1SelectItem() {
    const QModelIndexList selected = lv1->selectionModel()->selectedRows();
    acRichLabel1->setText(selected.isEmpty() ? QString()
                                             : selected[0].data(kLongHintRole).toString());
}

// Only Escape is consumed, and done(1) sets what exec returns. Every other key returns false and
// keeps its normal handling.
bool TfrmHotKey::FormKeyPress(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape) {
        done(1);
        return true;
    }
    return false;
}

// Key presses from the table are tried first; whatever is not consumed goes on to the base filter.
bool TfrmHotKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent&>(*event))) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Covers Escape that reaches the dialog itself rather than through the table; other keys get the
// dialog's default handling.
void TfrmHotKey::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyPress(*event)) {
        QDialog::keyPressEvent(event);
    }
}

// The dialog lives only for the exec call, and its result is dropped.
void ShowShortcutList(QWidget* owner, const std::vector<ShortcutRow>& rows) {
    TfrmHotKey dialog(owner, rows);
    dialog.exec();
}

}  // namespace konnexa

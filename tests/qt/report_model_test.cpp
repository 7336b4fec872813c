/*
 * Tests ReportModel, an item model over a ReportList whose changes are queued and told to views as
 * batched signals. A batch is told when a BeginUpdate/EndUpdate bracket ends, when Flush is
 * called, when a change of another kind arrives, or from the event loop. Every test runs under
 * QAbstractItemModelTester, and cleanup demands that no model reset happened. Changes must
 * therefore reach views as inserts, removals, data and layout changes, which keep selections and
 * persistent indexes. LargeListTest fills, changes, reorders and removes 100000 rows, prints the
 * timings and checks only the resulting counts.
 */
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "monitor/report_list.h"
#include "qt/report_model.h"
#include "qt/report_view.h"

namespace konnexa {
namespace {

// Empty record type; a row carries one only to take part in highlighting, as the background checks
// show.
struct Tag : ReportRecord {};

std::vector<ReportColumn> ThreeColumns() {
    // The "Port" column's true flag gives right alignment in the alignment check, and its width
    // 100 becomes the header section size.
    return {{"Protokoll", 110, false}, {"Port", 100, true}, {"Prozess", 0, false}};
}

// Appends a row whose caption is text and whose sub-items are text + "/1", text + "/2".
std::size_t AddRow(ReportList& list, const std::string& text, int image = -1,
                   bool withRecord = false) {
    const std::size_t row = list.Append();
    list.SetCaption(row, text);
    list.SetSubItem(row, 0, text + "/1");
    list.SetSubItem(row, 1, text + "/2");
    // An image index of -1 means no image: such a row has no decoration and no highlight
    // background.
    list.SetImageIndex(row, image);
    if (withRecord) {
        list.SetRecord(row, std::make_unique<Tag>());
    }
    return row;
}

QString Caption(const ReportModel& model, int row) {
    // Reads column 0 in the display role, which holds the caption.
    return model.data(model.index(row, 0)).toString();
}

QIcon Swatch(Qt::GlobalColor colour) {
    // A solid 16x16 pixmap makes a non-null icon, so the decoration checks can tell present from
    // absent.
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

class ReportModelTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        list_ = std::make_unique<ReportList>(ThreeColumns());
        model_ = std::make_unique<ReportModel>(*list_);
        // The tester and the reset spy are created right after the model, so they see every signal
        // it sends.
        tester_ = std::make_unique<QAbstractItemModelTester>(
            model_.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        resets_ = std::make_unique<QSignalSpy>(model_.get(), &QAbstractItemModel::modelReset);
    }

    void cleanup() {
        // A reset would drop selections and persistent indexes, so every test must get by without
        // one.
        QCOMPARE(resets_->count(), 0);
        // Teardown runs in reverse order of creation; the model is built on *list_, so the list
        // goes last.
        resets_.reset();
        tester_.reset();
        model_.reset();
        list_.reset();
    }

    void appendsAreToldAsOneInsertPerFlush() {
        QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
        list_->BeginUpdate();
        for (int i = 0; i < 50; ++i) {
            AddRow(*list_, "r" + std::to_string(i));
        }
        // The model counts only rows it has told, so appends inside the bracket stay invisible.
        QCOMPARE(model_->rowCount(), 0);  // not told before the bracket ends
        list_->EndUpdate();
        QCOMPARE(inserted.count(), 1);
        // rowsInserted carries parent, first and last, so 0 to 49 is one insert of all 50 rows.
        QCOMPARE(inserted[0][1].toInt(), 0);
        QCOMPARE(inserted[0][2].toInt(), 49);
        QCOMPARE(model_->rowCount(), 50);
        QCOMPARE(Caption(*model_, 49), QStringLiteral("r49"));

        // Outside a bracket the event loop tells what nobody flushed.
        AddRow(*list_, "late");
        QCOMPARE(model_->rowCount(), 50);
        // Still 50 right after the append; QTRY_COMPARE spins the event loop until the queued
        // insert is told.
        QTRY_COMPARE(model_->rowCount(), 51);
        QCOMPARE(inserted.count(), 2);
    }

    void removalsAreExactAndSelectionStays() {
        for (int i = 0; i < 10; ++i) {
            AddRow(*list_, "r" + std::to_string(i));
        }
        model_->Flush();
        QItemSelectionModel selection(model_.get());
        selection.select(model_->index(6, 0),
                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QSignalSpy removed(model_.get(), &QAbstractItemModel::rowsRemoved);

        // A row appended but not yet told is told before the removal in front of it.
        AddRow(*list_, "new");
        // The pending append of row 10 is told first, then the removal of row 2, leaving 11 - 1 =
        // 10 rows with "new" last.
        list_->Delete(2);
        model_->Flush();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed[0][1].toInt(), 2);
        QCOMPARE(removed[0][2].toInt(), 2);
        QCOMPARE(model_->rowCount(), 10);
        QCOMPARE(Caption(*model_, 9), QStringLiteral("new"));

        const QModelIndexList selected = selection.selectedRows();
        QCOMPARE(selected.size(), 1);
        // The selection follows its row: r6 moves from row 6 to row 5 once row 2 is gone.
        QCOMPARE(selected[0].row(), 5);
        QCOMPARE(Caption(*model_, selected[0].row()), QStringLiteral("r6"));

        list_->Delete(5);  // the selected row goes: nothing stays selected
        // The deletion is not flushed, so QTRY_VERIFY spins the event loop until it is told and
        // the selection empties.
        QTRY_VERIFY(selection.selectedRows().isEmpty());
    }

    void neighbouringRemovalsAreOneSignal() {
        for (int i = 0; i < 10; ++i) {
            AddRow(*list_, "r" + std::to_string(i));
        }
        model_->Flush();
        QSignalSpy removed(model_.get(), &QAbstractItemModel::rowsRemoved);
        list_->BeginUpdate();
        // Rows 8, 7 and 6 each neighbour the one before and join into the range 6 to 8; row 2 does
        // not neighbour 6, so that range is told and a new range 1 to 2 starts.
        for (const std::size_t row : {8, 7, 6, 2, 1}) {  // from the last towards the first
            list_->Delete(row);
        }
        // Rows 6 to 8 are told when the next deletion is no neighbour; rows 1 and 2 are pending
        // and the views' rows still show the right texts.
        QCOMPARE(removed.count(), 1);
        // 10 - 3 = 7 rows, because rows 1 and 2 still count. The model maps its rows around the
        // pending gap: row 3 shows r3 and row 6 shows r9.
        QCOMPARE(model_->rowCount(), 7);
        QCOMPARE(Caption(*model_, 3), QStringLiteral("r3"));
        QCOMPARE(Caption(*model_, 6), QStringLiteral("r9"));
        list_->EndUpdate();
        QCOMPARE(removed.count(), 2);
        QCOMPARE(removed[0][1].toInt(), 6);
        QCOMPARE(removed[0][2].toInt(), 8);
        QCOMPARE(removed[1][1].toInt(), 1);
        QCOMPARE(removed[1][2].toInt(), 2);
        // Telling the pending range removes 2 more rows, leaving r0, r3, r4, r5 and r9.
        QCOMPARE(model_->rowCount(), 5);

        // Deleting upward also joins; a change of another kind tells the removal first.
        list_->Delete(1);
        list_->Delete(1);
        // A cell change is of another kind, so the pending removal is told before it is queued.
        list_->SetSubItem(0, 0, "x");
        QCOMPARE(removed.count(), 3);
        QCOMPARE(removed[2][1].toInt(), 1);
        QCOMPARE(removed[2][2].toInt(), 2);
        // Row 2 now holds r9. The append that follows tells this removal at once, and the event
        // loop later tells the insert, giving r0, r5 and "new".
        list_->Delete(2);
        AddRow(*list_, "new");
        QCOMPARE(removed.count(), 4);
        QTRY_COMPARE(model_->rowCount(), 3);
        QCOMPARE(Caption(*model_, 2), QStringLiteral("new"));
    }

    void cellChangesAreBatched() {
        for (int i = 0; i < 20; ++i) {
            AddRow(*list_, "r" + std::to_string(i));
        }
        model_->Flush();
        QSignalSpy changed(model_.get(), &QAbstractItemModel::dataChanged);
        list_->BeginUpdate();
        list_->SetSubItem(3, 1, "x");
        list_->SetSubItem(12, 0, "y");
        list_->EndUpdate();
        // Cells in rows 3 and 12 join into one dataChanged that covers their bounding rectangle,
        // rows 3 to 12.
        QCOMPARE(changed.count(), 1);
        const auto topLeft = changed[0][0].value<QModelIndex>();
        const auto bottomRight = changed[0][1].value<QModelIndex>();
        QCOMPARE(topLeft.row(), 3);
        QCOMPARE(bottomRight.row(), 12);
        // Sub-item k shows in column k + 1, so the two changes span at least columns 1 to 2.
        QVERIFY(topLeft.column() <= 1 && bottomRight.column() >= 2);
        QCOMPARE(model_->data(model_->index(3, 2)).toString(), QStringLiteral("x"));

        // A new image index repaints the whole row, because it decides the background.
        list_->SetImageIndex(7, 4);
        model_->Flush();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed[1][0].value<QModelIndex>().column(), 0);
        QCOMPARE(changed[1][1].value<QModelIndex>().column(), 2);
    }

    void reorderingMovesSelectionWithItsRow() {
        for (int i = 0; i < 5; ++i) {
            AddRow(*list_, "r" + std::to_string(i));
        }
        model_->Flush();
        QItemSelectionModel selection(model_.get());
        selection.select(model_->index(1, 0),
                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QPersistentModelIndex held(model_->index(4, 2));
        QSignalSpy aboutToChange(model_.get(), &QAbstractItemModel::layoutAboutToBeChanged);
        QSignalSpy changed(model_.get(), &QAbstractItemModel::layoutChanged);

        AddRow(*list_, "r5");  // not yet told: told before the order changes
        const std::vector<std::size_t> reversed{5, 4, 3, 2, 1, 0};
        // New row i holds old row reversed[i]. The pending r5 is told before the single layout
        // change, which lands it at row 0.
        list_->ApplyOrder(reversed);
        QCOMPARE(aboutToChange.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(Caption(*model_, 0), QStringLiteral("r5"));
        // The persistent index follows its row from 4 to 5 - 4 = 1 and keeps its column.
        QCOMPARE(held.row(), 1);
        QCOMPARE(held.column(), 2);
        QCOMPARE(selection.selectedRows().size(), 1);
        QCOMPARE(Caption(*model_, selection.selectedRows()[0].row()), QStringLiteral("r1"));
    }

    void rolesShowImagesAlignmentHighlightAndShading() {
        model_->SetImages({Swatch(Qt::red), Swatch(Qt::green), Swatch(Qt::blue), Swatch(Qt::black),
                           Swatch(Qt::yellow)});
        model_->SetHighlightImageIndex(4);
        AddRow(*list_, "local", 0, true);
        AddRow(*list_, "remote", 4, true);
        AddRow(*list_, "no record", 4, false);
        AddRow(*list_, "udp", -1, true);
        model_->Flush();

        const auto background = [this](int row, int column) {
            return model_->data(model_->index(row, column), Qt::BackgroundRole);
        };
        // Only a row that has a record and whose image index equals the highlight index 4 gets a
        // background. Row 1 qualifies; row 0 has image 0, row 2 has no record and row 3 has no
        // image.
        QVERIFY(!background(0, 1).isValid());
        QCOMPARE(background(1, 1).value<QColor>(), QColor(198, 211, 239));
        QVERIFY(!background(2, 1).isValid());
        QVERIFY(!background(3, 1).isValid());

        // Only column 0 shows the row's icon, and only when the row has an image.
        QVERIFY(model_->data(model_->index(0, 0), Qt::DecorationRole).value<QIcon>().isNull() ==
                false);
        QVERIFY(!model_->data(model_->index(3, 0), Qt::DecorationRole).isValid());
        QVERIFY(!model_->data(model_->index(0, 1), Qt::DecorationRole).isValid());
        // ImageIndexRole exposes the raw index stored in the list.
        QCOMPARE(model_->data(model_->index(1, 0), ReportModel::ImageIndexRole).toInt(), 4);

        const auto alignment = [this](int column) {
            return model_->data(model_->index(0, column), Qt::TextAlignmentRole)
                       .value<Qt::Alignment>() &
                   Qt::AlignHorizontal_Mask;
        };
        QCOMPARE(alignment(0), Qt::AlignLeft);
        QCOMPARE(alignment(1), Qt::AlignRight);
        QCOMPARE(model_->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Port"));

        QSignalSpy headerChanged(model_.get(), &QAbstractItemModel::headerDataChanged);
        // Puts image 3 on the header of column 2 and tells it with one headerDataChanged.
        model_->SetHeaderImage(2, 3);
        QCOMPARE(headerChanged.count(), 1);
        QVERIFY(model_->headerData(2, Qt::Horizontal, Qt::DecorationRole).isValid());
        QVERIFY(!model_->headerData(1, Qt::Horizontal, Qt::DecorationRole).isValid());

        QSignalSpy changed(model_.get(), &QAbstractItemModel::dataChanged);
        // Shading the sorted column is one dataChanged. In that column the highlighted row 1 gets
        // a colour other than the plain highlight.
        MarkSortedColumn(*model_, 2);
        QCOMPARE(changed.count(), 1);
        QVERIFY(background(0, 2).isValid());
        QVERIFY(!background(0, 1).isValid());
        QVERIFY(background(1, 2).value<QColor>() != QColor(198, 211, 239));
        MarkSortedColumn(*model_, -1);
        QCOMPARE(model_->ShadedColumn(), -1);
        QVERIFY(!background(0, 2).isValid());
        // A column outside the three turns shading off instead of keeping a stale column.
        MarkSortedColumn(*model_, 99);  // outside the columns: none
        QCOMPARE(model_->ShadedColumn(), -1);
    }

    void viewKeepsItsPlaceWhileRowsComeAndGo() {
        QTableView view;
        ConfigureReportView(view, *model_);
        view.resize(600, 300);
        view.show();
        for (int i = 0; i < 500; ++i) {
            AddRow(*list_, "r" + std::to_string(i));
        }
        model_->Flush();
        // Fixed row heights, a stretched last section and the 100-wide "Port" section come from
        // ConfigureReportView and the list's columns.
        QCOMPARE(view.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QVERIFY(view.horizontalHeader()->stretchLastSection());
        QCOMPARE(view.horizontalHeader()->sectionSize(1), 100);

        view.selectRow(300);
        view.scrollTo(model_->index(300, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        // The index under the top-left pixel is the first visible row.
        const QModelIndex top = view.indexAt(QPoint(5, 5));
        QCOMPARE(Caption(*model_, top.row()), QStringLiteral("r300"));

        // Rows after the visible ones go, new ones arrive at the end, texts change.
        for (int i = 499; i > 400; --i) {
            list_->Delete(static_cast<std::size_t>(i));
        }
        AddRow(*list_, "late");
        list_->SetSubItem(300, 0, "changed");
        model_->Flush();
        QCoreApplication::processEvents();
        QCOMPARE(Caption(*model_, view.indexAt(QPoint(5, 5)).row()), QStringLiteral("r300"));
        QCOMPARE(Caption(*model_, view.selectionModel()->selectedRows()[0].row()),
                 QStringLiteral("r300"));

        // A column width reaches the header at once, without a Flush.
        list_->SetColumnWidth(0, 77);
        QCOMPARE(view.horizontalHeader()->sectionSize(0), 77);
    }

private:
    std::unique_ptr<ReportList> list_;
    std::unique_ptr<ReportModel> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
    std::unique_ptr<QSignalSpy> resets_;
};

// The list of a busy machine: many rows, filled at once and then kept up to date. Prints its
// figures; it checks only behaviour.
class LargeListTest : public QObject {
    Q_OBJECT

private slots:
    // Fills 100000 rows in one bracket, changes every tenth cell, reverses the order, removes
    // 10000 trailing rows, then 1000 scattered ones. Only the counts are checked; the timings are
    // printed.
    void hundredThousandRows() {
        ReportList list(ThreeColumns());
        ReportModel model(list);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QTableView view;
        ConfigureReportView(view, model);
        view.resize(800, 600);
        view.show();

        QElapsedTimer clock;
        clock.start();
        list.BeginUpdate();
        for (int i = 0; i < 100'000; ++i) {
            AddRow(list, "TCP " + std::to_string(i));
        }
        list.EndUpdate();
        QCoreApplication::processEvents();
        const qint64 fillMs = clock.restart();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model.rowCount(), 100'000);

        view.scrollToBottom();
        QCoreApplication::processEvents();
        view.repaint();
        const qint64 scrollMs = clock.restart();

        list.BeginUpdate();
        for (std::size_t i = 0; i < 100'000; i += 10) {
            list.SetSubItem(i, 1, "HERGESTELLT");
        }
        list.EndUpdate();
        view.repaint();
        const qint64 updateMs = clock.restart();

        std::vector<std::size_t> reversed(list.Count());
        // iota over reverse iterators writes 0 into the last element, giving 99999, 99998 and so
        // on down to 0.
        std::iota(reversed.rbegin(), reversed.rend(), std::size_t{0});
        list.ApplyOrder(reversed);
        view.repaint();
        const qint64 sortMs = clock.restart();

        // i-- > 90'000 runs i from Count() - 1 down to 90000, deleting 10000 neighbouring rows
        // that join into one range.
        for (std::size_t i = list.Count(); i-- > 90'000;) {
            list.Delete(i);
        }
        QCoreApplication::processEvents();
        view.repaint();
        const qint64 removeMs = clock.restart();
        QCOMPARE(model.rowCount(), 90'000);

        // Scattered removals cannot be joined: each is one signal.
        for (std::size_t i = 2'000; i > 0; i -= 2) {
            list.Delete(i);
        }
        QCoreApplication::processEvents();
        view.repaint();
        const qint64 scatteredMs = clock.restart();
        QCOMPARE(model.rowCount(), 89'000);

        qInfo(
            "100000 rows: fill %lld ms, scroll to end %lld ms, 10000 changed cells %lld ms, "
            "reorder %lld ms, remove 10000 neighbouring rows %lld ms, 1000 scattered rows "
            "%lld ms",
            fillMs, scrollMs, updateMs, sortMs, removeMs, scatteredMs);
    }
};

}  // namespace
}  // namespace konnexa

int main(int argc, char** argv) {
    // A QApplication is needed for the views. Both test objects run in turn, and their statuses
    // are ORed so that any failure gives a nonzero exit.
    QApplication app(argc, argv);
    int status = 0;
    {
        konnexa::ReportModelTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        konnexa::LargeListTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "report_model_test.moc"

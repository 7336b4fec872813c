#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "shell/command_table.h"
#include "shell/grouped_lines.h"

class QAbstractItemModel;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QLineEdit;
class QModelIndex;
class QTableView;
class QTimer;
class QWidget;

namespace konnexa {

class ConnectionFilterModel;
class ConnectionView;
class GroupedLinesModel;
class MainShell;
class ReportModel;

// Draws the connection page's view of the shell over the list the window keeps: the rows the
// filter lets through, the rows' colours with their fading marks, the traffic columns, and the
// bar above the list with the filter field, the row count and the change line. What is shown
// is the shell's; this only draws it and hands the field's text and the fade timer's ticks on.
// Grouped by process, the list shows the shell's lines in place of the filtered rows: each
// group's text spans its line, and the keys and clicks on a line go to the shell.
class ConnectionExtras : public QObject {
    Q_OBJECT

public:
    // Everything given must outlive this object. Puts the filter between the view and model.
    ConnectionExtras(QTableView& view, ReportModel& model, MainShell& shell,
                     QObject* parent = nullptr);
    ~ConnectionExtras() override;

    // The bar above the list: the filter field, the count of shown rows and the changes of the
    // last refresh.
    QWidget* CreateFilterBar(QWidget* parent);
    // Tells whether a key is one of the window's shortcuts, which the filter field leaves to
    // the window.
    void SetWindowShortcuts(std::function<bool(const KeyChord&)> isWindowShortcut) {
        isWindowShortcut_ = std::move(isWindowShortcut);
    }
    // The keyboard focus to the filter field, its text selected.
    void FocusFilter();
    // Told whenever the list's selection changes, also after the list changed its model.
    void SetSelectionHandler(std::function<void()> handler);

    // Everything as the shell has it now; once after the shell read the settings.
    void ShowView();
    // After every refresh of the connection page: change line, counts and traffic cells.
    void AfterRefresh();
    // The shell's filter text changed.
    void FilterChanged();
    // The shell showed or hid the extra columns.
    void ColumnsChanged();
    // The shell grouped the page by process or showed it flat again.
    void GroupingChanged();
    // Builds the lines now if the list changed since they were built.
    void SyncLines();
    // The rows' backgrounds changed.
    void BackgroundsChanged();
    // Some rows' change marks differ from those they were last drawn with: the rows on the
    // screen whose marks do are drawn again.
    void MarksChanged();
    void StartFadeTimer(int milliseconds);
    void StopFadeTimer();
    // Tells the shell the widths the person gave the extra columns.
    void StoreColumnWidths();

    // The list's index of the row at a view index; nothing for none and for a group's line.
    std::optional<std::size_t> ListRowOf(const QModelIndex& viewIndex) const;
    // The selected line while it is a group's line of the grouped page.
    std::optional<std::size_t> SelectedGroupLine() const;

    ConnectionFilterModel& FilterModel() { return *filter_; }
    GroupedLinesModel& LinesModel() { return *grouped_; }
    bool ShowingGroups() const { return showingGroups_; }
    QLineEdit* FilterField() const { return filterField_; }
    QLabel* RowCountLabel() const { return rowCount_; }
    QLabel* ChangesLabel() const { return changes_; }
    QTimer* FadeTimer() const { return fadeTimer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ConnectionView& Page() const;
    void ShowRowCount();
    int ShownExtraColumns() const;
    // Puts a model under the list, keeping the selection handler.
    void ShowModel(QAbstractItemModel& model);
    // Each group's text spans its line.
    void SpanGroupLines();
    // A key or a click on a line of the grouped list; true when the shell took it.
    bool GroupedKey(const QKeyEvent& key);
    bool GroupedClick(const QMouseEvent& click, bool doubleClick);
    void ActOnLine(int line, LineAction action);
    void SelectLine(int line);

    QTableView& view_;
    ReportModel& model_;
    MainShell& shell_;
    std::function<bool(const KeyChord&)> isWindowShortcut_;
    ConnectionFilterModel* filter_ = nullptr;
    GroupedLinesModel* grouped_ = nullptr;
    bool showingGroups_ = false;
    // The lines that carry spans now.
    std::vector<int> spannedLines_;
    std::function<void()> selectionHandler_;
    QTimer* fadeTimer_ = nullptr;
    QLineEdit* filterField_ = nullptr;
    QLabel* rowCount_ = nullptr;
    QLabel* changes_ = nullptr;
};

}  // namespace konnexa

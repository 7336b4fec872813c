#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

#include "shell/command_table.h"

class QLabel;
class QLineEdit;
class QModelIndex;
class QTableView;
class QTimer;
class QWidget;

namespace konnexa {

class ConnectionFilterModel;
class ConnectionView;
class MainShell;
class ReportModel;

// Draws the connection page's view of the shell over the list the window keeps: the rows the
// filter lets through, the rows' colours with their fading marks, the traffic columns, and the
// bar above the list with the filter field, the row count and the change line. What is shown
// is the shell's; this only draws it and hands the field's text and the fade timer's ticks on.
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

    // Everything as the shell has it now; once after the shell read the settings.
    void ShowView();
    // After every refresh of the connection page: change line, counts and traffic cells.
    void AfterRefresh();
    // The shell's filter text changed.
    void FilterChanged();
    // The shell showed or hid the extra columns.
    void ColumnsChanged();
    // The rows' backgrounds changed.
    void BackgroundsChanged();
    // Some rows' change marks differ from those they were last drawn with: the rows on the
    // screen whose marks do are drawn again.
    void MarksChanged();
    void StartFadeTimer(int milliseconds);
    void StopFadeTimer();
    // Tells the shell the widths the person gave the extra columns.
    void StoreColumnWidths();

    // The list's index of the row at a view index; nothing for none.
    std::optional<std::size_t> ListRowOf(const QModelIndex& viewIndex) const;

    ConnectionFilterModel& FilterModel() { return *filter_; }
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

    QTableView& view_;
    ReportModel& model_;
    MainShell& shell_;
    std::function<bool(const KeyChord&)> isWindowShortcut_;
    ConnectionFilterModel* filter_ = nullptr;
    QTimer* fadeTimer_ = nullptr;
    QLineEdit* filterField_ = nullptr;
    QLabel* rowCount_ = nullptr;
    QLabel* changes_ = nullptr;
};

}  // namespace konnexa

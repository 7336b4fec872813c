#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

#include "shell/command_table.h"
#include "shell/connection_view_settings.h"

class QLabel;
class QLineEdit;
class QModelIndex;
class QTableView;
class QTimer;
class QWidget;

namespace konnexa {

class ConnectionFilterModel;
class ConnectionMonitor;
class ConnectionSort;
class ReportModel;
struct ReportRow;

// The connection page's extras over the list the window keeps: rows that came or changed in
// the last refresh drawn in their own colours for a few seconds, a quick filter above the list,
// and two columns with each TCP connection's traffic. With all of them off the page behaves as
// without them.
class ConnectionExtras : public QObject {
    Q_OBJECT

public:
    // Everything given must outlive this object. Puts the filter between the view and model.
    ConnectionExtras(QTableView& view, ReportModel& model, ConnectionMonitor& monitor,
                     ConnectionSort& sort, QObject* parent = nullptr);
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

    // After every refresh of the connection page: marks, counts and traffic cells.
    void AfterRefresh();

    // The list's index of the row at a view index; nothing for none.
    std::optional<std::size_t> ListRowOf(const QModelIndex& viewIndex) const;

    // The options as the settings keep them.
    void ApplySettings(const ConnectionViewSettings& settings);
    ConnectionViewSettings CurrentSettings() const;

    // The states, as the commands and the field show them.
    bool HighlightChanges() const;
    void SetHighlightChanges(bool on);
    bool TrafficShown() const;
    // Shows or hides the traffic columns.
    void SetTrafficShown(bool shown);
    QString FilterText() const;
    void SetFilterText(const QString& text);

    ConnectionFilterModel& FilterModel() { return *filter_; }
    QLineEdit* FilterField() const { return filterField_; }
    QLabel* RowCountLabel() const { return rowCount_; }
    QLabel* ChangesLabel() const { return changes_; }

    // Colours of marked rows at full strength.
    static QColor NewRowColour() { return {182, 232, 182}; }
    static QColor ChangedRowColour() { return {250, 234, 150}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVariant Tint(const ReportRow& row, bool shaded, const QVariant& background) const;
    void FadeStep();
    void ShowRowCount();
    void ShowSortMarks();

    QTableView& view_;
    ReportModel& model_;
    ConnectionMonitor& monitor_;
    ConnectionSort& sort_;
    std::function<bool(const KeyChord&)> isWindowShortcut_;
    ConnectionFilterModel* filter_ = nullptr;
    QTimer* fadeTimer_ = nullptr;
    QLineEdit* filterField_ = nullptr;
    QLabel* rowCount_ = nullptr;
    QLabel* changes_ = nullptr;
    bool highlight_ = true;
    bool traffic_ = false;
    // The designed widths until the user or the settings change them.
    int trafficWidths_[2] = {kDesignedTrafficColumnWidth, kDesignedTrafficColumnWidth};
};

}  // namespace konnexa

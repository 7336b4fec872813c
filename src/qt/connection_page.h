#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QTabWidget;
class QTableView;
class QToolBar;
class QWidget;

namespace konnexa {

class CommandActions;
class ConnectionExtras;
class MainShell;
class PageLists;
class ReportModel;

// The connection page: the toolbar, the bar with the filter field, and the connection list
// with its change marks, traffic columns and groups. What a person does with the list (sorting
// by a column, selecting a row or a group's line) goes to the shell.
class ConnectionPage : public QObject {
public:
    // Adds the page to the page control; everything given must outlive the page.
    ConnectionPage(QTabWidget& pages, MainShell& shell, PageLists& lists,
                   const CommandActions& commands, const QList<QIcon>& listImages);
    ~ConnectionPage() override;

    QWidget* Sheet() const { return TabSheet1; }
    QTableView* List() const { return ListView; }
    ReportModel& Model() const;
    // The page's change marks, quick filter, traffic columns and groups.
    ConnectionExtras& Extras() const { return *extras_; }

    // The widths of the connection list's own columns; the view may show more after them.
    std::vector<int> ColumnWidths() const;
    // Draws the shell's view of the page, once the settings are read, then gives the list's
    // columns these widths.
    void ShowView(const std::vector<int>& columnWidths);
    // Tells the shell the widths the person gave the extra columns.
    void StoreColumnWidths();
    // The selected row in the list's order; nothing for none and for a group's line.
    std::optional<std::size_t> SelectedRow();
    // Shows the shell's sort marks in the list's header.
    void ShowSortMarks();

private:
    // The tests reach the page's parts through it.
    friend struct MainFormTestAccess;

    // The connection list: a click on a column header and the selection.
    void ListViewColumnClick(int column);
    // Hands the selected row to the shell, which enables actCloseConnection exactly while its
    // status is "HERGESTELLT"; run when the selection changes.
    void ListViewSelectItem();
    void Guarded(const std::function<void()>& handler);

    MainShell& shell_;
    PageLists& lists_;
    // TabSheet1: the page itself.
    QWidget* TabSheet1 = nullptr;
    // ToolBar1: the page's buttons above the list.
    QToolBar* ToolBar1 = nullptr;
    // ListView: the connection list.
    QTableView* ListView = nullptr;
    std::unique_ptr<ConnectionExtras> extras_;
};

}  // namespace konnexa

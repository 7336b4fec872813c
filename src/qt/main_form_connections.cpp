// What a person does with the connection list, handed to the shell: sorting by a column, the
// selection that allows closing a connection and the list's popup menu.
#include "qt/connection_extras.h"
#include "qt/main_form.h"
#include "qt/report_model.h"

namespace konnexa {

void TMainForm::ListViewColumnClick(int column) {
    shell_.HeaderClicked(column);
}

void TMainForm::ListViewSelectItem() {
    // Also reached while the window is taken down, when the views let go of their models.
    if (shell_.Destroyed()) {
        return;
    }
    extras_->SyncLines();
    if (const std::optional<std::size_t> line = extras_->SelectedGroupLine()) {
        shell_.GroupLineSelected(*line);
        return;
    }
    shell_.SelectionChanged(port_.SelectedConnectionRow());
}

void TMainForm::PopupMenu1Popup() {
    // The update of actConnections, which is the window's one update pass: the menu shows the
    // states that belong to the page showing, also on the adapter and routing pages.
    shell_.Commands().RunUpdatePass();
}

}  // namespace konnexa

// The window's actions of the shell's commands and the small handlers that belong to no other
// part of the window.
#include <QAction>

#include <iterator>

#include "qt/main_form.h"
#include "qt/options_page.h"

namespace konnexa {

void TMainForm::CreateCommands() {
    const CommandTable& table = shell_.Commands();
    QAction** const fields[] = {
        &actSave,        &actSaveAs,    &actExit,         &actStatusBar,
        &actAutoRefresh, &actByName,    &actAllEndpoints, &actCloseConnection,
        &actRefresh,     &actAbout,     &actOpen,         &actTerminate,
        &actConnections, &actARP,       &actIPAddress,    &actNIC,
        &actRoute,       &actInterface, &actShowUDP,      &actAutosave,
        &actAppend};
    for (int index = 0; index < CommandTable::Count(); ++index) {
        QAction* action = acl_.Add(this, table, CommandTable::At(index), tbrImages_);
        connect(action, &QAction::triggered, this,
                [this, action](bool checked) { OnTriggered(action, checked); });
        // Shortcuts work whenever the window is active, also for commands without a menu entry.
        addAction(action);
        if (index < static_cast<int>(std::size(fields))) {
            *fields[index] = action;
        }
    }
}

void TMainForm::ACLUpdate() {
    shell_.ACLUpdate();
}

int TMainForm::FindPageAction(int tag) const {
    const std::optional<CommandId> id = shell_.Commands().FindPageAction(tag);
    return id ? static_cast<int>(*id) : -1;
}

void TMainForm::FormResize() {
    // Resizes come while the window builds itself, before the options page exists.
    if (optionsPage_ != nullptr) {
        optionsPage_->CentrePanel1();
    }
}

void TMainForm::PopupMenu1Popup() {
    // The update of actConnections, which is the window's one update pass: the menu shows the
    // states that belong to the page showing, also on the adapter and routing pages.
    shell_.Commands().RunUpdatePass();
}

void TMainForm::ApplicationEvents1Hint(const QString& hint) {
    shell_.HintShown(hint.toStdString());
}

}  // namespace konnexa

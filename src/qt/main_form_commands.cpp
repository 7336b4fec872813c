// The window's actions of the shell's commands and the small handlers that belong to no other
// part of the window.
#include <QAction>

#include <iterator>

#include "qt/main_form.h"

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
    const std::optional<CommandId> id = shell_.FindPageAction(tag);
    return id ? static_cast<int>(*id) : -1;
}

void TMainForm::FormResize() {
    CentrePanel1();
}

void TMainForm::ApplicationEvents1Hint(const QString& hint) {
    shell_.HintShown(hint.toStdString());
}

}  // namespace konnexa

// The dialogs of the help menu: the about box and the shortcut list.
#include <QAction>
#include <QUrl>

#include <vector>

#include "qt/about_box.h"
#include "qt/hot_key_form.h"
#include "qt/main_form.h"
#include "qt/qt_collator.h"

namespace konnexa {

void TMainForm::actAboutExecute() {
    if (ShowAboutBox(windowTitle()) == TAboutBox::ResultDocumentation) {
        // The desktop's program for the file shows it; nothing is reported when there is none.
        options_.openUrl(QUrl::fromLocalFile(DocumentationFile()));
    }
}

void TMainForm::Tastaturbelegung1Click() {
    // The window's own actions in the order they were made: the commands of the table, and
    // the menu items that stand for no command.
    std::vector<ShortcutComponent> components;
    for (const QAction* action : findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        const ShortcutOwnerKind kind = acl_.Find(action).has_value() ? ShortcutOwnerKind::Command
                                                                     : ShortcutOwnerKind::MenuItem;
        components.push_back({kind, ShortcutKeyText(action->shortcut()).toStdString(),
                              action->text().toStdString(), action->statusTip().toStdString()});
    }
    const QtCollator caseSensitive(QLocale(), false);
    ShowShortcutList(this, components, caseSensitive);
}

}  // namespace konnexa

// The command table of the main window, its update pass and the small handlers that belong to
// no other part of the window.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>

#include "qt/main_form.h"

namespace konnexa {

namespace {

QKeySequence Keys(QKeyCombination keys) {
    return QKeySequence(keys);
}

}  // namespace

void TMainForm::CreateCommands() {
    const QString file = QStringLiteral("Datei");
    const QString view = QStringLiteral("Ansicht");
    const QString help = QStringLiteral("Hilfe");
    const QString tray = QStringLiteral("TNA");
    const QString pages = QStringLiteral("Statistik");
    const auto add = [this](const CommandDefinition& definition, std::function<void()> execute) {
        QAction* action = acl_.Add(this, definition, tbrImages_, std::move(execute));
        connect(action, &QAction::triggered, this,
                [this, action](bool checked) { OnTriggered(action, checked); });
        // Shortcuts work whenever the window is active, also for commands without a menu entry.
        addAction(action);
        return action;
    };
    const auto pageCommand = [this](QAction** command) {
        return [this, command] { ActionExecute(*command); };
    };

    actSave = add({"actSave", file, QStringLiteral("Verbindungen speichern"),
                   QStringLiteral("Speichern"), Keys(Qt::CTRL | Qt::Key_S), 0},
                  [this] { actSaveExecute(); });
    actSaveAs = add({"actSaveAs",
                     file,
                     QStringLiteral("Verbindungen speichern  als..."),
                     QStringLiteral("Speichern als"),
                     {}},
                    [this] { actSaveAsExecute(actSaveAs); });
    actExit = add({"actExit", file, QStringLiteral("Beenden"), QStringLiteral("Programm beenden"),
                   Keys(Qt::ALT | Qt::Key_F4)},
                  [this] { actExitExecute(); });
    actStatusBar = add({"actStatusBar",
                        view,
                        QStringLiteral("Statusbar anzeigen"),
                        QStringLiteral("Statusbar anzeigen"),
                        {},
                        -1,
                        true,
                        true},
                       [this] { actStatusBarExecute(); });
    actAutoRefresh = add({"actAutoRefresh", view, QStringLiteral("Automatisch aktualisieren"),
                          QStringLiteral("Automatisch Aktualisieren (Strg+R)"),
                          Keys(Qt::CTRL | Qt::Key_R), -1, true},
                         [this] { actAutoRefreshExecute(); });
    actByName = add({"actByName", view, QStringLiteral("Namen auflösen"),
                     QStringLiteral("IPs auflösen und Namen statt IP anzeigen (Strg+N)"),
                     Keys(Qt::CTRL | Qt::Key_N), 5, true, true},
                    [this] { actByNameExecute(); });
    actAllEndpoints =
        add({"actAllEndpoints", view, QStringLiteral("Alle Endpunkte"),
             QStringLiteral("Zeigt auch die nicht verbundenen Ports (Abhören, Wartend) (Strg+A)"),
             Keys(Qt::CTRL | Qt::Key_A), 3, true, true},
            [this] { actAllEndpointsExecute(); });
    actCloseConnection = add({"actCloseConnection",
                              view,
                              QStringLiteral("Verbindung trennen"),
                              {},
                              Keys(Qt::CTRL | Qt::Key_K),
                              4},
                             [this] { actCloseConnectionExecute(); });
    actRefresh = add({"actRefresh", view, QStringLiteral("Aktualisieren"),
                      QStringLiteral("Aktualisieren (F5)"), Keys(Qt::Key_F5), 1},
                     [this] { actRefreshExecute(); });
    actAbout = add({"actAbout", help, QStringLiteral("Info vom Autor"), QStringLiteral("Hilfe"),
                    Keys(Qt::Key_F1)},
                   [this] { actAboutExecute(); });
    actOpen = add({"actOpen", tray, QStringLiteral("Konnexa öffnen"), {}, {}, 7},
                  [this] { actOpenExecute(); });
    actTerminate = add({"actTerminate", tray, QStringLiteral("Konnexa beenden"), {}, {}, 8},
                       [this] { actTerminateExecute(); });
    actConnections = add(
        {"actConnections", pages, QStringLiteral("Verbindungs Tabelle"),
         QStringLiteral("Verbindungs Tabelle"), Keys(Qt::ALT | Qt::Key_0), -1, false, false, 1, 0},
        pageCommand(&actConnections));
    actARP = add({"actARP", pages, QStringLiteral("ARP Tabelle"), QStringLiteral("ARP Tabelle"),
                  Keys(Qt::ALT | Qt::Key_1), -1, false, false, 1, 1},
                 pageCommand(&actARP));
    actIPAddress = add(
        {"actIPAddress", pages, QStringLiteral("IP Address Tabelle"),
         QStringLiteral("IP Address Tabelle"), Keys(Qt::ALT | Qt::Key_2), -1, false, false, 1, 2},
        pageCommand(&actIPAddress));
    actNIC = add({"actNIC", pages, QStringLiteral("NIC Tabelle"), QStringLiteral("NIC Tabelle"),
                  Keys(Qt::ALT | Qt::Key_3), -1, false, false, 1, 3},
                 pageCommand(&actNIC));
    actRoute =
        add({"actRoute", pages, QStringLiteral("Routing Tabelle"),
             QStringLiteral("Routing Tabelle"), Keys(Qt::ALT | Qt::Key_4), -1, false, false, 1, 4},
            pageCommand(&actRoute));
    actInterface = add(
        {"actInterface", pages, QStringLiteral("Interface Statistik"),
         QStringLiteral("Interface Statistik"), Keys(Qt::ALT | Qt::Key_5), -1, false, false, 1, 5},
        pageCommand(&actInterface));
    actShowUDP = add({"actShowUDP", view, QStringLiteral("UDP anzeigen"),
                      QStringLiteral("User Datagram Protocol (UDP) anzeigen (Strg+U)"),
                      Keys(Qt::CTRL | Qt::Key_U), 6, true, false},
                     [this] { actShowUDPExecute(); });
    actAutosave =
        add({"actAutosave",
             file,
             QStringLiteral("Protokoll Verbindungen nach \"Automatisch aktualisiern\" speichern"),
             {},
             {},
             -1,
             true},
            [this] { actAutosaveExecute(); });
    actAppend = add({"actAppend",
                     file,
                     QStringLiteral("Datei immer neu erstellen und nicht ergänzen"),
                     {},
                     {},
                     -1,
                     true},
                    [this] { actAppendExecute(); });
}

void TMainForm::ACLUpdate() {
    if (actStatusBar->isChecked() == sb->isHidden()) {
        actStatusBar->setChecked(!sb->isHidden());
    }
    const bool page0 = PageControl1->currentIndex() == 0;
    for (QAction* command : {actByName, actAllEndpoints, actSave, actSaveAs}) {
        if (command->isEnabled() != page0) {
            command->setEnabled(page0);
        }
    }
    // The pass can take the close command away, but only the refresh and the selection give
    // it back.
    if (actCloseConnection->isEnabled() && !page0) {
        actCloseConnection->setEnabled(false);
    }
    cycle_.FollowAutoRefresh(actAutoRefresh->isChecked());
}

void TMainForm::FormResize() {
    CentrePanel1();
}

void TMainForm::ApplicationEvents1Hint(const QString& hint) {
    if (!sb->isHidden() && miAutoHint->isChecked()) {
        sbPanels[3]->setText(hint);
    }
}

void TMainForm::actStatusBarExecute() {
    sb->setVisible(sb->isHidden());
}

void TMainForm::actExitExecute() {
    close();
}

void TMainForm::miFirewallClick() {
    // The first firewall settings program that is installed; none installed, nothing happens.
    for (const auto* name : {"firewall-config", "gufw"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty()) {
            options_.startProgram(program);
            return;
        }
    }
}

void TMainForm::miProgrammOrdnerClick() {
    options_.openUrl(QUrl::fromLocalFile(QCoreApplication::applicationDirPath()));
}

void TMainForm::miIniFileClick() {
    options_.openUrl(QUrl::fromLocalFile(SettingsPath()));
}

}  // namespace konnexa

// The log's save commands and options, and the dialogs of the help menu, used through the
// window.
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <ctime>

#include "app_test_support.h"
#include "log/connection_log.h"
#include "qt/about_box.h"
#include "qt/hot_key_form.h"
#include "qt/settings_path.h"
#include "support/ini_file.h"
#include "support/version.h"

namespace konnexa {
namespace {

using testing::Established;
using testing::FormHarness;
using testing::ModalSteps;
using testing::Snapshot;
using testing::WriteFile;

// A file that cannot be opened yields an empty array, so BlockCount reports 0 for a missing log
// rather than failing.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The blocks of a log file: each has one column header line.
int BlockCount(const QString& path) {
    // Counts each "Protokoll " that follows a CRLF line break, which is how a block's header line
    // is recognised in the saved log.
    return static_cast<int>(ReadAll(path).count("\r\nProtokoll "));
}

// The documents folder of the tests: the user-dirs file in the temporary config folder points
// it there, so nothing reaches the user's own.
QString DocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// A window on page 0 with two connections, refreshed once, whose save dialog answers with the
// next of answers (nothing: cancelled).
struct SaveHarness : FormHarness {
    // The default empty list means every save dialog the window asks for is answered as cancelled.
    explicit SaveHarness(std::vector<std::optional<QString>> scripted = {})
        : answers(std::move(scripted)) {
        // The snapshot of two established connections is what the refresh below loads into the
        // connection table, so a save has rows to write.
        endpoints->PushTcp(Snapshot({Established(1, 5000), Established(2, 5001)}));
        chooseSaveFile = [this](const SaveFileRequest&) -> std::optional<QString> {
            // Once the scripted answers run out, each further request is cancelled; with {name},
            // the first request gets name and the second gets nothing.
            if (nextAnswer >= answers.size()) {
                return std::nullopt;
            }
            // The post-increment moves on to the next scripted answer, so each answer is handed
            // out once and in order.
            return answers[nextAnswer++];
        };
        TMainForm& window = Create();
        Parts(window).PageControl1->setCurrentIndex(0);
        // Refreshing on page 0 fills the connection table from the snapshot pushed above.
        Parts(window).Execute(Parts(window).actRefresh);
    }

    // One entry per expected save dialog, consumed from the front.
    std::vector<std::optional<QString>> answers;
    // Index of the next unused entry in answers; it only grows.
    std::size_t nextAnswer = 0;
};

class SaveCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Points the documents folder into the temporary config folder, checks that Qt picks it up,
    // then deletes it, so each run starts without that folder.
    void initTestCase() {
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(WriteFile(config + QStringLiteral("/user-dirs.dirs"),
                          "XDG_DOCUMENTS_DIR=\"" + config.toLocal8Bit() + "/Dokumente\"\n"));
        QCOMPARE(DocumentsFolder(), config + QStringLiteral("/Dokumente"));
        QDir(DocumentsFolder()).removeRecursively();
    }

    // Save options set on page 6 are checked in the settings file only after the window is
    // destroyed.
    void optionsSurviveARestart() {
        const QString name = harness_folder() + QStringLiteral("/bleibt.txt");
        QString settings;
        {
            SaveHarness harness({name});
            TMainForm& form = *harness.form;
            Parts(form).PageControl1->setCurrentIndex(6);
            // The two clicks are what make AppendFile and AutoSave read back as "1" below.
            Parts(form).CheckBox2->click();
            Parts(form).CheckBox3->click();
            // Button1 asks for a file name, and the one scripted answer supplies it.
            QTest::mouseClick(Parts(form).Button1, Qt::LeftButton);
            // Without a name the dialog opens in the documents folder the window hands on.
            QCOMPARE(harness.saveRequests.size(), 1u);
            // The folder handed to the dialog ends with a slash.
            QCOMPARE(harness.saveRequests[0].folder, DocumentsFolder() + QLatin1Char('/'));
            QCOMPARE(Parts(form).Edit1->text(), name);
            // The path is taken while the harness still exists, because Destroy comes next.
            settings = harness.SettingsPath();
            // The settings are read only after Destroy, so the values checked are those the window
            // wrote when it went away.
            harness.Destroy();
            // If the file cannot be loaded, an empty IniFile makes each read return "" and the
            // comparisons fail instead of crashing.
            const IniFile file = IniFile::Load(settings.toStdString()).value_or(IniFile());
            QCOMPARE(file.ReadString("MainForm", "LastFile", ""), name.toStdString());
            QCOMPARE(file.ReadString("MainForm", "AppendFile", ""), std::string("1"));
            QCOMPARE(file.ReadString("MainForm", "AutoSave", ""), std::string("1"));
        }
    }

    // Blanks around a name in an existing folder are trimmed; a name in a folder that does not
    // exist is dropped, and the previous name "/vorher/log.txt" comes back.
    void leavingTheFieldTakesAUsableName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("used");
        // Only the folder of x.txt, the temporary folder, exists; the file itself is never
        // created.
        const QString existing = harness_folder() + QStringLiteral("/x.txt");
        QTest::newRow("blanks around")
            << QStringLiteral(" ") + existing + QStringLiteral(" ") << existing;
        QTest::newRow("missing folder")
            << QStringLiteral(" /gibt/es/nicht/x.txt ") << QStringLiteral("/vorher/log.txt");
    }

    void leavingTheFieldTakesAUsableName() {
        QFETCH(QString, typed);
        QFETCH(QString, used);
        SaveHarness harness;
        TMainForm& form = *harness.form;
        // The name that must survive when the typed one is unusable.
        Parts(form).SetLogFileName(QStringLiteral("/vorher/log.txt"));
        Parts(form).PageControl1->setCurrentIndex(6);
        Parts(form).Edit1->setText(typed);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        // Sending FocusOut straight to the field simulates leaving it without moving the real
        // focus.
        QApplication::sendEvent(Parts(form).Edit1, &leave);
        QCOMPARE(Parts(form).Edit1->text(), used);
        // Both the visible text and the name the window uses must agree.
        QCOMPARE(Parts(form).LogFileName(), used);
    }

    // Save As goes through a real QFileDialog, driven as a user would drive it.
    void theWindowsOwnDialogChoosesTheFile() {
        FormHarness harness;
        harness.endpoints->PushTcp(Snapshot({Established(1, 5000)}));
        TMainForm& form = harness.Create();
        Parts(form).PageControl1->setCurrentIndex(0);
        Parts(form).Execute(Parts(form).actRefresh);
        Parts(form).SetLogFileName(harness_folder() + QStringLiteral("/dialog/vorher.txt"));
        const QString chosen = harness_folder() + QStringLiteral("/dialog/gewählt");
        QString title;
        QString folder;
        // The single step handles the one modal dialog opened by actSaveAs.
        ModalSteps steps({[&](QWidget& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            title = files.windowTitle();
            folder = files.directory().absolutePath();
            // Typed as a person would, after the dialog has proposed its name.
            auto* typed = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(typed != nullptr);
            // The dialog proposes the file name of the current log.
            QCOMPARE(typed->text(), QStringLiteral("vorher.txt"));
            // The name is typed without an extension: "gewählt" is expected to come back as
            // "gewählt.txt".
            typed->setText(QFileInfo(chosen).fileName());
            // accept is invoked through the meta-object, as a slot, rather than through a button.
            QVERIFY(QMetaObject::invokeMethod(&files, "accept"));
        }});
        QVERIFY(Parts(form).Execute(Parts(form).actSaveAs));
        QCOMPARE(steps.Done(), 1);
        QCOMPARE(title, QStringLiteral("Dateiname für Protokoll angeben"));
        QCOMPARE(folder, harness_folder() + QStringLiteral("/dialog"));
        QCOMPARE(Parts(form).LogFileName(), chosen + QStringLiteral(".txt"));
        // One block in the file means the refreshed table was written once.
        QCOMPARE(BlockCount(Parts(form).LogFileName()), 1);
    }

private:
    QString harness_folder() const { return folder_.path(); }

    // One temporary folder for all tests of this object, removed when the object is destroyed.
    QTemporaryDir folder_;
};

// The result of the about box for each way of ending it.
class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    // Codes 0 to 5 select an ending. Escape and an OK click give 1, even with focus on the link
    // button; the close box gives 2, and Enter on the link button gives 4.
    void endings_data() {
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter right after opening") << 0 << 1;
        QTest::newRow("Escape") << 1 << 1;
        QTest::newRow("close box") << 2 << 2;
        QTest::newRow("Enter on the link button") << 3 << 4;
        QTest::newRow("Escape on the link button") << 4 << 1;
        QTest::newRow("ok clicked") << 5 << 1;
    }

    void endings() {
        QFETCH(int, ending);
        QFETCH(int, result);
        const QString caption = QStringLiteral("Konnexa Version 9.8");
        QString title;
        QString name;
        bool focusOnOk = false;
        ModalSteps steps({[&](QWidget& dialog) {
            auto& box = dynamic_cast<TAboutBox&>(dialog);
            title = box.windowTitle();
            name = box.ProductName->text();
            focusOnOk = box.focusWidget() == box.OKButton;
            // Endings 3 and 4 first move focus to the link button, so the key goes there.
            if (ending >= 3 && ending <= 4) {
                box.Button1->setFocus();
            }
            switch (ending) {
                case 0:
                case 3:
                    QTest::keyClick(box.focusWidget(), Qt::Key_Return);
                    break;
                case 1:
                case 4:
                    QTest::keyClick(box.focusWidget(), Qt::Key_Escape);
                    break;
                case 2:
                    box.close();
                    break;
                // Code 5 lands here and clicks OK.
                default:
                    box.OKButton->click();
                    break;
            }
        }});
        // The caption serves as both window title and product name, as the checks below show.
        QCOMPARE(ShowAboutBox(caption, QStringLiteral("Gruß"), QStringLiteral("Doku")), result);
        QCOMPARE(steps.Done(), 1);
        QCOMPARE(title, caption);
        QCOMPARE(name, caption);
        // Focus on OK is recorded before endings 3 and 4 move it.
        QVERIFY(focusOnOk);
    }

    // Three openings: an OK click, the close box, then the link button; only the third opens the
    // documentation.
    void theWindowShowsItsCaptionAndOpensTheDocumentationOnRequest() {
        FormHarness harness;
        TMainForm& form = harness.Create();
        QVERIFY(form.windowTitle().contains(QString::fromStdString(VersionText(2))));
        QString title;
        QString greeting;
        ModalSteps steps({[&](QWidget& dialog) {
                              title = dialog.windowTitle();
                              dynamic_cast<TAboutBox&>(dialog).OKButton->click();
                          },
                          [](QWidget& dialog) { dialog.close(); },
                          [&](QWidget& dialog) {
                              auto& box = dynamic_cast<TAboutBox&>(dialog);
                              QCOMPARE(box.Button1->text(), QStringLiteral("Dokumentation öffnen"));
                              greeting = box.Comments->text();
                              box.Button1->click();
                          }});
        for (int i = 0; i < 3; ++i) {
            QVERIFY(Parts(form).Execute(Parts(form).actAbout));
            // After each opening the list of opened files is checked, so only the click on Button1
            // in the third may add one.
            QCOMPARE(harness.opened.size(), i == 2 ? 1 : 0);
        }
        QCOMPARE(steps.Done(), 3);
        QCOMPARE(title, form.windowTitle());
        // The documentation that exists for this program: run from the build tree, the user
        // guide of its sources. The box says where it is.
        const QString documentation =
            QString::fromStdString(Parts(form).Shell().DocumentationFile());
        QCOMPARE(harness.opened, QStringList({documentation}));
        QVERIFY(QFileInfo(documentation).isFile());
        QCOMPARE(QFileInfo(documentation).fileName(), QStringLiteral("Handbuch.txt"));
        // U+200B characters are removed from the comment text before it is compared with the path.
        QVERIFY(greeting.remove(QChar(0x200B)).endsWith(documentation));
        QVERIFY(Parts(form).actAbout->shortcut() == QKeySequence(Qt::Key_F1));
    }

    // Candidates are built from a program folder; the first is always the installation's
    // documentation folder.
    void documentationIsLookedForInTheInstallationFirst() {
        const QStringList candidates = DocumentationCandidates(QStringLiteral("/opt/k/bin"));
        QVERIFY(candidates.size() >= 1);
        // The documentation folder of the installation, whatever it is configured to be
        // (share/doc/Konnexa by default; packages name it in lower case).
        QCOMPARE(candidates.front(),
                 QDir::cleanPath(
                     QStringLiteral("/opt/k/bin/" KONNEXA_TEST_DOC_FROM_PROGRAM "/Handbuch.txt")));
        // Cleaning "/opt/k/bin/..." climbs out of bin, so the installed guide lies under
        // /opt/k/share/doc/.
        QVERIFY(candidates.front().startsWith(QStringLiteral("/opt/k/share/doc/")));
#ifndef KONNEXA_TEST_SOURCE_DOC_FALLBACK
        QCOMPARE(candidates.size(), 1);
        return;
#endif
        // In the build tree no installation is found, and the sources' user guide is taken.
        QVERIFY(candidates.size() == 2);
        QVERIFY(candidates.back().endsWith(QStringLiteral("/Handbuch.txt")));
        // The test binary has no installed guide beside it, so the window must fall back to the
        // second candidate.
        QVERIFY(!QFileInfo::exists(
            DocumentationCandidates(QCoreApplication::applicationDirPath()).front()));
        FormHarness harness;
        QCOMPARE(QString::fromStdString(Parts(harness.Create()).Shell().DocumentationFile()),
                 DocumentationCandidates(QCoreApplication::applicationDirPath()).back());
    }
};

class ShortcutListTest : public QObject {
    Q_OBJECT

private slots:
    // Selecting each row shows that shortcut's hint in acRichLabel1, which is recorded with the
    // row.
    void listsEveryShortcutOfTheWindowSorted() {
        FormHarness harness;
        TMainForm& form = harness.Create();
        // The log name appears in the hint of Strg+S.
        Parts(form).SetLogFileName(QStringLiteral("/tmp/log.txt"));

        QStringList rows;
        QString firstHint;
        // Starts non-empty so that the check at the end fails if the Strg+K row is never reached.
        QString closeHint = QStringLiteral("not selected");
        QString caption;
        int result = 0;
        ModalSteps steps({[&](QWidget& dialog) {
            auto& list = dynamic_cast<TfrmHotKey&>(dialog);
            caption = list.windowTitle();
            firstHint = list.acRichLabel1->text();
            QTableWidget& table = *list.lv1;
            for (int row = 0; row < table.rowCount(); ++row) {
                // Selecting the row is what updates the hint label.
                table.selectRow(row);
                rows << table.item(row, 0)->text() + QLatin1Char('|') + table.item(row, 1)->text() +
                            QLatin1Char('|') + list.acRichLabel1->text();
                if (table.item(row, 0)->text() == QStringLiteral("Strg+K")) {
                    closeHint = list.acRichLabel1->text();
                }
            }
            // With no row selected, the hint label is empty.
            table.clearSelection();
            QVERIFY(list.acRichLabel1->text().isEmpty());
            // Escape closes the dialog before the list sees it.
            QTest::keyClick(&table, Qt::Key_Escape);
            // The result is read after Escape has ended the dialog; it is expected to be 1.
            result = list.result();
        }});
        Parts(form).Command(CommandId::ShortcutList)->trigger();
        QCOMPARE(steps.Done(), 1);
        // The caption keeps its leading spaces.
        QCOMPARE(caption, QStringLiteral("   Tastaturbelegung"));
        QCOMPARE(result, 1);
        QCOMPARE(firstHint, QStringLiteral("Verbindungs Tabelle"));
        QVERIFY(closeHint.isEmpty());
        // Rows are sorted by shortcut text: "Alt+0" comes before "Alt+F4" because '0' sorts before
        // 'F', and the Alt keys come before the F keys and Strg. The Strg+K hint is empty.
        const QStringList expected = {
            QStringLiteral("Alt+0|Verbindungs Tabelle|Verbindungs Tabelle"),
            QStringLiteral("Alt+1|ARP Tabelle|ARP Tabelle"),
            QStringLiteral("Alt+2|IP Address Tabelle|IP Address Tabelle"),
            QStringLiteral("Alt+3|NIC Tabelle|NIC Tabelle"),
            QStringLiteral("Alt+4|Routing Tabelle|Routing Tabelle"),
            QStringLiteral("Alt+5|Interface Statistik|Interface Statistik"),
            QStringLiteral("Alt+F4|Beenden|Programm beenden"),
            QStringLiteral("F1|Info vom Autor|Hilfe"),
            QStringLiteral("F5|Aktualisieren|Aktualisieren (F5)"),
            QStringLiteral("Strg+A|Alle Endpunkte|Zeigt auch die nicht verbundenen Ports "
                           "(Abhören, Wartend) (Strg+A)"),
            QStringLiteral("Strg+F|Verbindungen filtern|Verbindungen nach Text filtern (Strg+F)"),
            QStringLiteral("Strg+G|Nach Prozess gruppieren|Eine Zeile je Prozess zeigen, die sich "
                           "zu ihren Verbindungen öffnet (Strg+G)"),
            QStringLiteral("Strg+K|Verbindung trennen|"),
            QStringLiteral("Strg+N|Namen auflösen|IPs auflösen und Namen statt IP anzeigen "
                           "(Strg+N)"),
            QStringLiteral("Strg+R|Automatisch aktualisieren|Automatisch Aktualisieren (Strg+R)"),
            QStringLiteral("Strg+S|Verbindungen speichern|Speichern  /tmp/log.txt"),
            QStringLiteral("Strg+U|UDP anzeigen|User Datagram Protocol (UDP) anzeigen (Strg+U)"),
        };
        QCOMPARE(rows, expected);
    }
};

}  // namespace
}  // namespace konnexa

// Runs all three test classes in one process.
int main(int argc, char** argv) {
    return konnexa::testing::RunTests<konnexa::SaveCommandsTest, konnexa::AboutBoxTest,
                                      konnexa::ShortcutListTest>(argc, argv);
}

#include "save_and_help_test.moc"

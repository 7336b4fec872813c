// The connection log's save commands and the options page's file name controls.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <cerrno>
#include <ctime>

#include "log/connection_log.h"
#include "monitor/connection_monitor.h"
#include "platform/platform_error.h"
#include "qt/log_file_names.h"
#include "qt/main_form.h"
#include "qt/texts.h"

namespace konnexa {

void TMainForm::WriteConnectionLog(const QString& fileName, bool append) {
    // The window does not report a log that could not be written.
    (void)konnexa::WriteConnectionLog(monitor_->List(), sbPanels[2]->text().toStdString(),
                                      CurrentPage, QFile::encodeName(fileName).toStdString(),
                                      append, LocalLogDateTime(std::time(nullptr)));
}

void TMainForm::actSaveExecute() {
    if (!Idle) {
        return;
    }
    if (LogFileName.isEmpty()) {
        Execute(actSaveAs);
        return;
    }
    WriteConnectionLog(LogFileName, !actAppend->isChecked());
}

void TMainForm::actSaveAsExecute(QObject* sender) {
    QCoreApplication::processEvents();

    const QString proposed = LogFileName;
    const QString folder = proposed.isEmpty()
                               ? ExpandPathPlaceholders(QStringLiteral("%mydocuments%"))
                               : FolderPart(proposed);
    // A name without a folder leaves nothing to create; other folders that cannot be created
    // are left to the dialog.
    if (folder.isEmpty()) {
        throw PlatformError(ENOENT, texts::CannotCreateFolder().toStdString());
    }
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(folder);
    }

    const std::optional<QString> chosen = options_.chooseSaveFile(
        this,
        {texts::SaveLogTitle(), texts::SaveLogFilter(), QStringLiteral("txt"), folder, proposed});
    if (!chosen) {
        return;
    }
    LogFileName = *chosen;
    if (sender != nullptr) {
        // A save as always starts the chosen file anew.
        WriteConnectionLog(LogFileName, false);
    }
    actSave->setStatusTip(texts::SaveHintPrefix() + LogFileName);
}

void TMainForm::actAppendExecute() {
    actAppend->setChecked(!actAppend->isChecked());
}

void TMainForm::actAutosaveExecute() {
    actAutosave->setChecked(!actAutosave->isChecked());
}

void TMainForm::Button1Click() {
    actSaveAsExecute(nullptr);
    Edit1->setText(LogFileName);
}

void TMainForm::Edit1Exit() {
    const QString text = TrimBlanksAndControls(Edit1->text());
    const QString folder = FolderPart(text);
    Edit1->setText(!folder.isEmpty() && QFileInfo(folder).isDir() ? text : QString());
}

}  // namespace konnexa

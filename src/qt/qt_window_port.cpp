/*
 * Carries out the shell's window requests on the Qt main form. Each method reads or changes one of
 * the form's widgets, timers or pages, or hands dialogs, addresses and programs to the form's
 * options object. Requests for the connection, statistics and usage pages first check that the
 * page exists and otherwise do nothing, because the shell may call before the window has built
 * them. Millisecond intervals arrive unsigned and are clamped to INT_MAX before they reach the Qt
 * timers.
 */
#include "qt/qt_window_port.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <climits>

#include "qt/about_box.h"
#include "qt/connection_extras.h"
#include "qt/connection_page.h"
#include "qt/hot_key_form.h"
#include "qt/main_form.h"
#include "qt/message_dialog.h"
#include "qt/options_page.h"
#include "qt/report_model.h"
#include "qt/statistics_page.h"
#include "qt/texts.h"
#include "qt/usage_page_view.h"

namespace konnexa {

int QtWindowPort::VisiblePage() const {
    return form_.PageControl1->currentIndex();
}

void QtWindowPort::ShowPage(int page) {
    form_.SetVisiblePageQuietly(page);
}

void QtWindowPort::SetStatusPanel(int panel, std::string_view text) {
    // A panel outside 0..kStatusPanelCount-1, or one with no label, is ignored rather than
    // reported.
    if (panel >= 0 && panel < kStatusPanelCount && form_.sbPanels[panel] != nullptr) {
        form_.sbPanels[panel]->setText(FromUtf8(text));
    }
}

void QtWindowPort::ProcessPendingEvents() {
    QCoreApplication::processEvents();
}

void QtWindowPort::SetTimerInterval(std::uint32_t milliseconds) {
    // The timer counts in int; longer intervals wait as long as it can count (24 days).
    form_.Timer->setInterval(static_cast<int>(std::min<std::uint32_t>(milliseconds, INT_MAX)));
}

void QtWindowPort::StartTimer() {
    form_.Timer->start();
}

void QtWindowPort::StopTimer() {
    form_.Timer->stop();
}

void QtWindowPort::ShowError(std::string_view message) {
    // Errors go through the form's options object with the form as parent, like the save dialog,
    // the opening of addresses and the program start below.
    form_.options_.showError(&form_, FromUtf8(message));
}

int QtWindowPort::AskMessage(std::string_view text, MessageKind kind, MessageButtons buttons) {
    return MessageDialog(FromUtf8(text), kind, buttons);
}

std::optional<std::string> QtWindowPort::AskSaveFileName(const SaveFileQuestion& question) {
    const std::optional<QString> chosen = form_.options_.chooseSaveFile(
        &form_,
        {FromUtf8(question.title), FromUtf8(question.filter), FromUtf8(question.defaultSuffix),
         FromUtf8(question.folder), FromUtf8(question.fileName)});
    // An empty optional means no file was chosen; otherwise toStdString gives the name back as
    // UTF-8.
    if (!chosen) {
        return std::nullopt;
    }
    return chosen->toStdString();
}

bool QtWindowPort::ShowAboutBox(const AboutBoxTexts& texts) {
    // True only when the about box closed with its documentation button; any other way of closing
    // gives false.
    return konnexa::ShowAboutBox(FromUtf8(texts.caption), FromUtf8(texts.greeting),
                                 FromUtf8(texts.documentationButton)) ==
           TAboutBox::ResultDocumentation;
}

void QtWindowPort::ShowShortcutList(const std::vector<ShortcutRow>& rows) {
    konnexa::ShowShortcutList(&form_, rows);
}

void QtWindowPort::HideWindow() {
    form_.hide();
}

void QtWindowPort::RestoreWindow() {
    // A hidden window is shown first, and only then is a minimized one restored. Clearing only the
    // minimized flag keeps the other state flags, so a maximized window comes back maximized.
    if (!form_.isVisible()) {
        form_.show();
    }
    if (form_.isMinimized()) {
        // Restoring reaches the shell as Restored.
        form_.setWindowState((form_.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
}

void QtWindowPort::RaiseWindow() {
    form_.raise();
    form_.activateWindow();
}

void QtWindowPort::ShowTrayIcon(bool shown) {
    form_.TrayIcon1->setVisible(shown);
}

bool QtWindowPort::OpenAddress(std::string_view address) {
    const QString text = FromUtf8(address);
    const QUrl url(text);
    // A path, also one with a drive letter, is a local file; anything else names its scheme.
    const bool isPath = url.scheme().size() <= 1;
    // For example, "C:\logs\a.txt" parses with a one-letter scheme and "/tmp/a" with none, so both
    // open as local files, while an address with the http scheme keeps its URL.
    return form_.options_.openUrl(isPath ? QUrl::fromLocalFile(text) : url);
}

bool QtWindowPort::StartProgram(std::string_view program) {
    return form_.options_.startProgram(FromUtf8(program));
}

void QtWindowPort::EndProgram() {
    form_.options_.terminate();
}

std::string QtWindowPort::StatusPanel(int panel) const {
    if (panel >= 0 && panel < kStatusPanelCount && form_.sbPanels[panel] != nullptr) {
        return form_.sbPanels[panel]->text().toStdString();
    }
    // A panel that is out of range or missing reads as an empty string.
    return {};
}

void QtWindowPort::CommandChanged(CommandId id) {
    form_.MirrorCommand(id);
}

void QtWindowPort::ShowStatusBar(bool shown) {
    form_.sb->setVisible(shown);
}

void QtWindowPort::MinimizeWindow() {
    form_.showMinimized();  // the state change goes on to the shell as Minimized
}

bool QtWindowPort::TrayAvailable() const {
    return form_.TrayAvailable();
}

std::optional<std::size_t> QtWindowPort::SelectedConnectionRow() {
    // With no connection page there is no selection to report.
    if (!form_.HasConnectionPage()) {
        return std::nullopt;
    }
    return form_.connectionPage_->SelectedRow();
}

void QtWindowPort::SortMarksChanged() {
    if (!form_.HasConnectionPage()) {
        return;
    }
    // Pending row changes are handed to the views first, so the sort marks are drawn over rows
    // that match the list.
    form_.connectionPage_->Model().Flush();
    form_.connectionPage_->ShowSortMarks();
}

void QtWindowPort::ConnectionListRefreshed() {
    if (!form_.HasConnectionPage()) {
        return;
    }
    form_.Extras().AfterRefresh();
}

void QtWindowPort::ShowTrackBar(int position, std::string_view text) {
    form_.optionsPage_->ShowTrackBar(position, text);
}

void QtWindowPort::ShowLogFileNameText(std::string_view text) {
    form_.optionsPage_->ShowLogFileNameText(text);
}

void QtWindowPort::FocusConnectionFilter() {
    form_.Extras().FocusFilter();
}

void QtWindowPort::StartSampleTimer(std::uint32_t milliseconds) {
    // Starting with an interval also sets it, and the interval is clamped like the main timer's.
    form_.SampleTimer->start(static_cast<int>(std::min<std::uint32_t>(milliseconds, INT_MAX)));
}

void QtWindowPort::StopSampleTimer() {
    form_.SampleTimer->stop();
}

void QtWindowPort::ThroughputChanged() {
    if (form_.statisticsPage_ != nullptr) {
        form_.statisticsPage_->ThroughputChanged();
    }
}

void QtWindowPort::UsagePageChanged() {
    if (form_.usagePage_ != nullptr) {
        form_.usagePage_->Changed();
    }
}

void QtWindowPort::SetTrayToolTip(std::string_view text) {
    if (form_.TrayIcon1 != nullptr) {
        // The text is converted together with its length, so it need not end in a null character.
        form_.TrayIcon1->setToolTip(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}

// The connection view's changes may come while the window builds itself, before the page
// that draws them exists; it draws them all once it does.
void QtWindowPort::ConnectionFilterChanged() {
    if (form_.HasConnectionPage()) {
        form_.Extras().FilterChanged();
    }
}

void QtWindowPort::ConnectionGroupingChanged() {
    if (form_.HasConnectionPage()) {
        form_.Extras().GroupingChanged();
    }
}

void QtWindowPort::ConnectionColumnsChanged() {
    if (form_.HasConnectionPage()) {
        form_.Extras().ColumnsChanged();
    }
}

void QtWindowPort::ConnectionBackgroundsChanged() {
    if (form_.HasConnectionPage()) {
        form_.Extras().MarksChanged();
    }
}

void QtWindowPort::StartFadeTimer(std::uint32_t milliseconds) {
    // The fade timer is clamped to INT_MAX like the others, and it is only started or stopped once
    // the connection page exists.
    if (form_.HasConnectionPage()) {
        form_.Extras().StartFadeTimer(
            static_cast<int>(std::min<std::uint32_t>(milliseconds, INT_MAX)));
    }
}

void QtWindowPort::StopFadeTimer() {
    if (form_.HasConnectionPage()) {
        form_.Extras().StopFadeTimer();
    }
}

}  // namespace konnexa

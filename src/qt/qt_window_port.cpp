#include "qt/qt_window_port.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <climits>

#include "qt/main_form.h"
#include "qt/message_dialog.h"

namespace konnexa {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int QtWindowPort::VisiblePage() const {
    return form_.PageControl1->currentIndex();
}

void QtWindowPort::ShowPage(int page) {
    form_.SetVisiblePageQuietly(page);
}

void QtWindowPort::SetStatusPanel(int panel, std::string_view text) {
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
    if (!chosen) {
        return std::nullopt;
    }
    return chosen->toStdString();
}

void QtWindowPort::HideWindow() {
    form_.hide();
}

void QtWindowPort::RestoreWindow() {
    form_.show();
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
    return {};
}

void QtWindowPort::CommandChanged(CommandId) {}

void QtWindowPort::ShowStatusBar(bool) {}

void QtWindowPort::MinimizeWindow() {}

bool QtWindowPort::TrayAvailable() const {
    return false;
}

std::optional<std::size_t> QtWindowPort::SelectedConnectionRow() {
    return std::nullopt;
}

void QtWindowPort::SortMarksChanged() {}

void QtWindowPort::ShowTrackBar(int, std::string_view) {}

void QtWindowPort::ShowLogFileNameText(std::string_view) {}

}  // namespace konnexa

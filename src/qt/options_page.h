#pragma once

#include <QObject>

#include <functional>
#include <string_view>

#include "shell/command_ids.h"

class QCheckBox;
class QEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QWidget;

namespace konnexa {

class CommandActions;
class MainShell;

// The options page: the refresh interval's track bar, the boxes of the refresh and log
// commands and the log file's name, on a panel kept in the page's middle. What a person does
// with them goes to the shell.
class OptionsPage : public QObject {
public:
    // Adds the page to the page control; everything given must outlive the page.
    OptionsPage(QTabWidget& pages, MainShell& shell, const CommandActions& commands);

    QWidget* Sheet() const { return TabSheet8; }
    // Keeps Panel1 in the page's middle.
    void CentrePanel1();
    // Shows the interval the shell has set, without telling it back.
    void ShowTrackBar(int position, std::string_view text);
    void ShowLogFileNameText(std::string_view text);
    // Watches the events of the program's widgets, which the window sees first: the page's
    // resizing and the log file name field being left.
    void WatchEvent(QObject* watched, QEvent* event);

private:
    // The tests reach the page's parts through it.
    friend struct MainFormTestAccess;

    void TrackBar1Change();
    // The "..." button beside the log file name.
    void Button1Click();
    // The log file name field was left.
    void Edit1Exit();
    // A box that shows a command's caption, check and state, and executes it when clicked.
    QCheckBox* BindCheckBox(QCheckBox* box, CommandId id);
    void Guarded(const std::function<void()>& handler);

    MainShell& shell_;
    const CommandActions& commands_;
    // TabSheet8: the page itself.
    QWidget* TabSheet8 = nullptr;
    // Panel1: the framed panel that holds the page's controls.
    QFrame* Panel1 = nullptr;
    // Label1: the interval in seconds beside the track bar.
    QLabel* Label1 = nullptr;
    // Label2: the caption above the track bar.
    QLabel* Label2 = nullptr;
    // Label3: the caption of the log file name field.
    QLabel* Label3 = nullptr;
    // TrackBar1: the refresh interval in seconds.
    QSlider* TrackBar1 = nullptr;
    // CheckBox1: "Automatisch aktualisieren" (actAutoRefresh).
    QCheckBox* CheckBox1 = nullptr;
    // CheckBox2: the log file is written anew each time (actAppend).
    QCheckBox* CheckBox2 = nullptr;
    // CheckBox3: the log is saved after each automatic refresh (actAutosave).
    QCheckBox* CheckBox3 = nullptr;
    // Edit1: the log file's name.
    QLineEdit* Edit1 = nullptr;
    // Button1: "...", chooses the log file's name in the save dialog.
    QPushButton* Button1 = nullptr;
};

}  // namespace konnexa

#include "qt/dialog_frame.h"

#include <QDialog>
#include <QGuiApplication>
#include <QWindow>

namespace konnexa {

namespace {

// The X11 window type "toolbar" as the platform plugin reads it from the window's property;
// the dialog type the flags give follows it in the list of types.
constexpr int kX11ToolbarWindowType = 0x8;

}  // namespace

void UseDialogFrame(QDialog& dialog, bool closeBox) {
    Qt::WindowFlags frame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox) {
        frame |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    dialog.setWindowFlags(frame);
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return;
    }
    // Some X11 window managers give every dialog a minimise button whatever the frame hints
    // say, but none to a toolbar window; the others take the dialog type that follows.
    dialog.winId();
    QWindow* window = dialog.windowHandle();
    window->setProperty("_q_xcb_wm_window_type", kX11ToolbarWindowType);
    // The plugin applies the type when the flags change.
    window->setFlags(frame ^ Qt::WindowTitleHint);
    window->setFlags(frame);
}

}  // namespace konnexa

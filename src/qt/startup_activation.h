#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

class QWidget;

namespace konnexa {

// The X11 side of a launch's startup id (the launcher's busy feedback and the time of the
// user's action that started it), for a window that a second start brings to the front.

// The time of the launch the id carries ("..._TIME<milliseconds>"); nothing without one.
std::optional<quint32> StartupTime(const QByteArray& startupId);

// The message that ends the launch's busy feedback, "remove: ID=<id>" with its end, in the
// 20-byte pieces in which window systems pass it on.
std::vector<QByteArray> StartupRemovePieces(const QByteArray& startupId);

// On X11: ends the launch's busy feedback and asks the window manager to activate `window` as
// the launch's own, whose time its focus rules weigh against the user's latest action. Does
// nothing on other window systems.
void ActivateForStartup(QWidget& window, const QByteArray& startupId);

}  // namespace konnexa

/*
 * Talks to X11 directly through xcb to finish a launcher's startup notification. StartupTime reads
 * the time after the id's last "_TIME". StartupRemovePieces builds the escaped, NUL-ended "remove"
 * message and cuts it into zero-padded 20-byte pieces. ActivateForStartup sends those pieces to
 * the root window as client messages, then sends an activation request when the id carries a time,
 * and flushes the connection.
 */
#include "qt/startup_activation.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace konnexa {

namespace {

// The data of a client message with format 8 holds exactly 20 bytes.
constexpr std::size_t kPieceSize = 20;

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    // The reply is malloc'd by xcb and freed here with std::free. If it fails, the result is
    // XCB_ATOM_NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void SendToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                xcb_atom_t type, std::uint8_t format, const void* data, std::uint32_t mask) {
    // The event is zero-initialised so fields that are not set, such as the sequence, are zero.
    // memcpy reads the full 20 data bytes, so data must hold at least that many.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = format;
    event.window = window;
    event.type = type;
    std::memcpy(&event.data, data, sizeof event.data);
    xcb_send_event(connection, 0, root, mask, reinterpret_cast<const char*>(&event));
}

}  // namespace

std::optional<quint32> StartupTime(const QByteArray& startupId) {
    const qsizetype mark = startupId.lastIndexOf("_TIME");
    if (mark < 0) {
        return std::nullopt;
    }
    bool ok = false;
    // The offset skips the five characters of "_TIME": "abc_TIME1234" gives 1234. An empty or
    // non-numeric tail gives nothing.
    const quint32 time = startupId.mid(mark + 5).toUInt(&ok);
    return ok ? std::optional<quint32>(time) : std::nullopt;
}

std::vector<QByteArray> StartupRemovePieces(const QByteArray& startupId) {
    QByteArray quoted;
    for (const char byte : startupId) {
        // Quotes and backslashes are escaped: a"b becomes a\"b.
        if (byte == '"' || byte == '\\') {
            quoted += '\\';
        }
        quoted += byte;
    }
    QByteArray message = "remove: ID=\"" + quoted + '"';
    message += '\0';  // the message's end travels with it
    std::vector<QByteArray> pieces;
    // Example: the id "x" gives 14 characters plus the NUL, so one piece followed by 5 zero bytes.
    for (qsizetype at = 0; at < message.size(); at += kPieceSize) {
        QByteArray piece = message.mid(at, kPieceSize);
        piece.append(QByteArray(static_cast<qsizetype>(kPieceSize) - piece.size(), '\0'));
        pieces.push_back(piece);
    }
    return pieces;
}

void ActivateForStartup(QWidget& window, const QByteArray& startupId) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr || startupId.isEmpty()) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Without a screen there is no root window to send to; otherwise the first screen's root is
    // used.
    if (screens.rem == 0) {
        return;
    }
    const xcb_window_t root = screens.data->root;
    const auto own = static_cast<xcb_window_t>(window.winId());

    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
    const std::vector<QByteArray> pieces = StartupRemovePieces(startupId);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The first piece is marked as the message's beginning; the rest continue it.
        SendToRoot(connection, root, own, i == 0 ? begin : more, 8, pieces[i].constData(),
                   XCB_EVENT_MASK_PROPERTY_CHANGE);
    }

    if (const std::optional<quint32> time = StartupTime(startupId)) {
        // Source 1: an application's request, made at the time of the user's action.
        const std::uint32_t data[5] = {1, *time, 0, 0, 0};
        SendToRoot(connection, root, own, Atom(connection, "_NET_ACTIVE_WINDOW"), 32, data,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    }
    // The flush sends the queued requests now instead of leaving them in xcb's buffer.
    xcb_flush(connection);
}

}  // namespace konnexa

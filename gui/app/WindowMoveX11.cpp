#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>

#include "app/WindowMove.h"

namespace zelvar::gui {

namespace {

xcb_atom_t moveResizeAtom(xcb_connection_t* connection) {
    static const char kName[] = "_NET_WM_MOVERESIZE";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

}  // namespace

// Qt's own request names the last pointer position it has read, which may be a motion after the
// press: the window would trail the pointer by that far. On X11 the request names the press.
void startWindowMove(QWindow* window, QPointF pressedAt) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    const xcb_atom_t moveResize =
        connection != nullptr ? moveResizeAtom(connection) : xcb_atom_t{XCB_ATOM_NONE};
    if (moveResize == XCB_ATOM_NONE) {
        window->startSystemMove();  // Wayland: the compositor knows where the press was
        return;
    }
    const QPointF native = pressedAt * window->devicePixelRatio();
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = moveResize;
    message.data.data32[0] = static_cast<std::uint32_t>(qRound(native.x()));
    message.data.data32[1] = static_cast<std::uint32_t>(qRound(native.y()));
    message.data.data32[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
    message.data.data32[3] = XCB_BUTTON_INDEX_1;
    message.data.data32[4] = 1;  // from an application
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The window manager takes the pointer over from our implicit grab.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

}  // namespace zelvar::gui

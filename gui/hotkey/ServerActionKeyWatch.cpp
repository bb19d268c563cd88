/*
 * Sorts the X server's raw key events into those the window also gets and those it does not, and
 * keeps the latter with their place among the window's keys. The constructor selects raw events
 * and installs the native event filter. The filter parks a raw event of an acting key in pending_;
 * the next key event either drops it or moves it to unseen_. Each kept key carries the number of
 * core key events read before it, and takeUnseen() hands keys out by that number. A null
 * connection_ means nothing was installed, so the destructor undoes nothing.
 */
#include "hotkey/ServerActionKeyWatch.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <cstdlib>
#include <optional>
#include <utility>

namespace zelvar::gui {

namespace {

// XKB's keysyms for the server's own functions (consoles, video modes, grabs, logs), and the end
// of the server.
bool actsInTheServer(std::uint32_t keysym) {
    return (keysym >= XKB_KEY_XF86Switch_VT_1 && keysym <= XKB_KEY_XF86LogGrabInfo) ||
           keysym == XKB_KEY_Terminate_Server;
}

// The key Qt would have named for a keysym of a first level.
std::optional<std::pair<int, Qt::KeyboardModifiers>> qtKeyOf(std::uint32_t keysym) {
    // Both key sets number the function keys in a row, so the distance from F1 carries over:
    // XKB_KEY_F5 is 4 above XKB_KEY_F1 and becomes Qt::Key_F1 + 4, which is Qt::Key_F5.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F35) {
        return std::pair{Qt::Key_F1 + static_cast<int>(keysym - XKB_KEY_F1), Qt::NoModifier};
    }
    switch (keysym) {
        case XKB_KEY_KP_Add:
            return std::pair{int{Qt::Key_Plus}, Qt::KeypadModifier};
        case XKB_KEY_KP_Subtract:
            return std::pair{int{Qt::Key_Minus}, Qt::KeypadModifier};
        case XKB_KEY_KP_Multiply:
            return std::pair{int{Qt::Key_Asterisk}, Qt::KeypadModifier};
        case XKB_KEY_KP_Divide:
            return std::pair{int{Qt::Key_Slash}, Qt::KeypadModifier};
        case XKB_KEY_BackSpace:
            return std::pair{int{Qt::Key_Backspace}, Qt::NoModifier};
        // An acting key with another first level gets no name, and the filter then keeps nothing
        // for it.
        default:
            return std::nullopt;
    }
}

}  // namespace

ServerActionKeyWatch::ServerActionKeyWatch(QWidget* recorder) : recorder_(recorder) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11 != nullptr ? x11->connection() : nullptr;
    if (connection_ == nullptr) {
        return;  // no X11 (Wayland, offscreen): no server acts on keys behind the window's back
    }
    // The reply belongs to xcb's cache for the connection and must not be freed.
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection_, &xcb_input_id);
    if (input == nullptr || !input->present) {
        connection_ = nullptr;
        return;
    }
    // The server assigns this number at run time; the filter needs it to tell XInput's generic
    // events from those of other extensions.
    inputOpcode_ = input->major_opcode;
    selectRawKeys(true);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

ServerActionKeyWatch::~ServerActionKeyWatch() {
    if (connection_ != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        selectRawKeys(false);
    }
}

// On the root window, for the master keyboards: a mask of its own, apart from Qt's.
void ServerActionKeyWatch::selectRawKeys(bool on) {
    // The request reads the mask bits directly behind the head, whose length 1 counts 32-bit
    // words, so bits must follow head without a gap. All bits zero ends the selection.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           on ? std::uint32_t{XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                              XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE}
              : 0u};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    xcb_input_xi_select_events(connection_, root, 1, &mask.head);
    xcb_flush(connection_);
}

std::uint32_t ServerActionKeyWatch::baseKeysymIfActing(std::uint8_t keycode) {
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, keycode, 1), nullptr);
    if (mapping == nullptr) {
        return 0;
    }
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    const int count = xcb_get_keyboard_mapping_keysyms_length(mapping);
    bool acting = false;
    for (int index = 0; index < count; ++index) {
        acting = acting || actsInTheServer(keysyms[index]);
    }
    // The first level counts only if some level acts: a key listing F5 first and a console switch
    // later gives F5, a plain letter key gives 0. It is read before the free because keysyms
    // points into the reply.
    const std::uint32_t base = count > 0 && acting ? keysyms[0] : 0;
    std::free(mapping);
    return base;
}

void ServerActionKeyWatch::settlePending() {
    if (pending_) {
        unseen_.push_back(*pending_);
        pending_.reset();
    }
}

std::vector<ServerActionKeyWatch::UnseenKey> ServerActionKeyWatch::takeUnseen(
    std::size_t keyEvents) {
    std::vector<UnseenKey> taken;
    auto next = unseen_.begin();
    // keyEvents_ only grows, so unseen_ is sorted by afterKeyEvents and the loop can stop at the
    // first later key. With 2, 2 and 5 stored, a call with 3 takes the first two and leaves the
    // third.
    for (; next != unseen_.end() && next->afterKeyEvents <= keyEvents; ++next) {
        taken.push_back(*next);
    }
    unseen_.erase(unseen_.begin(), next);
    return taken;
}

// Returns false on every path, so Qt handles each event as if nobody had looked.
bool ServerActionKeyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || recorder_.isNull()) {
        return false;
    }
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client; the type is in the lower seven.
    const int type = event->response_type & 0x7F;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        // The window gets this press: it is no unseen key. (A release may come where its press
        // did not, and Qt, which cannot name it, passes it on to no one: releases are kept
        // either way, and a second one changes nothing.)
        if (pending_ && pending_->pressed && type == XCB_KEY_PRESS &&
            pending_->scanCode == key->detail) {
            pending_.reset();
        }
        settlePending();
        ++keyEvents_;
        return false;
    }
    if (type != XCB_GE_GENERIC) {
        return false;
    }
    auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
    if (generic->extension != inputOpcode_ || (generic->event_type != XCB_INPUT_RAW_KEY_PRESS &&
                                               generic->event_type != XCB_INPUT_RAW_KEY_RELEASE)) {
        return false;
    }
    // Two raw events without a core event between them mean the window did not get the first, so
    // it is stored before pending_ is overwritten.
    settlePending();
    const auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
    const auto keycode = static_cast<std::uint8_t>(raw->detail);
    const std::uint32_t base = baseKeysymIfActing(keycode);
    if (const auto named = base != 0 ? qtKeyOf(base) : std::nullopt) {
        pending_ = UnseenKey{named->first,
                             named->second,
                             keycode,
                             base,
                             generic->event_type == XCB_INPUT_RAW_KEY_PRESS,
                             keyEvents_};
    }
    return false;
}

}  // namespace zelvar::gui

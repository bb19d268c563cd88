#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>
#include "hotkey/KeyboardCapture.h"

struct xcb_connection_t;

namespace zelvar::gui {

// On X11 some keys act in the server at some levels (Ctrl+Alt+F1…F12 switch consoles, Ctrl+Alt+
// keypad plus and minus change video modes): the server takes their key events, and no window
// sees them. While a recording lasts this watches the keyboard's raw events, which come all the
// same, and keeps such a key's press and release, as its own level names the key (F5, keypad
// plus), for the recorder to take in its place among the keys it gets. (Only there: Qt hands key
// events on later than it reads them, so nothing else knows where that place is.)
class ServerActionKeyWatch : public QAbstractNativeEventFilter {
public:
    using UnseenKey = MissedKey;

    explicit ServerActionKeyWatch(QWidget* recorder);
    ~ServerActionKeyWatch() override;
    ServerActionKeyWatch(const ServerActionKeyWatch&) = delete;
    ServerActionKeyWatch& operator=(const ServerActionKeyWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The key events the server took that came before the window's key event number
    // `keyEvents` + 1, in their order.
    std::vector<UnseenKey> takeUnseen(std::size_t keyEvents);

private:
    void selectRawKeys(bool on);
    // The key's keysym at its first level when one of its levels acts in the server; 0 otherwise.
    std::uint32_t baseKeysymIfActing(std::uint8_t keycode);

    void settlePending();

    QPointer<QWidget> recorder_;
    // A raw event of a key that acts in the server, until the next event says whether the
    // window gets it too (its core event follows at once) or not.
    std::optional<UnseenKey> pending_;
    std::vector<UnseenKey> unseen_;
    std::size_t keyEvents_ = 0;  // the window's key events read so far
    xcb_connection_t* connection_ = nullptr;
    std::uint8_t inputOpcode_ = 0;
};

}  // namespace zelvar::gui

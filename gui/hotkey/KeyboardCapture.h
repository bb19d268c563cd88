#pragma once

#include <QtGlobal>
#include <cstddef>
#include <vector>

class QWidget;

namespace zelvar::gui {

// A key event that the system took before any window (on X11, a key the server acts on at that
// level), as the key's own first level names it.
struct MissedKey {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    quint32 nativeKey;
    bool pressed;
    // How many of the window's key events of the recording came before it.
    std::size_t afterKeyEvents;
};

// While a recording lasts, every key the user presses goes to the recorder, a running listener's
// hotkey included, and the listener types nothing. Each system has its own file.
class KeyboardCapture {
public:
    static void begin(QWidget* recorder);
    static void end(QWidget* recorder);
    // The key events missed that came before the window's key event number `keyEvents` + 1 of
    // the recording (auto-repeats counted), in their order.
    static std::vector<MissedKey> takeMissedKeys(std::size_t keyEvents);
};

}  // namespace zelvar::gui

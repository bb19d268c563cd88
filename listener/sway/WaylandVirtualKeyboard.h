#pragma once

#include <string>
#include <string_view>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace zelvar::listener {

// A keyboard of our own in the compositor's seat, whose keymap has one key for each character we
// type: the character arrives as itself, whatever the user's layout and whatever modifiers the
// user still holds on their own keyboard.
class WaylandVirtualKeyboard {
public:
    // Connects to the compositor that WAYLAND_DISPLAY names. Throws ListenerFailure
    // (display unavailable) when there is none, or it offers no virtual keyboards.
    explicit WaylandVirtualKeyboard(std::u32string characters);
    ~WaylandVirtualKeyboard();
    WaylandVirtualKeyboard(const WaylandVirtualKeyboard&) = delete;
    WaylandVirtualKeyboard& operator=(const WaylandVirtualKeyboard&) = delete;

    // The connection, to poll for what the compositor sends.
    int descriptor() const;
    // Reads what the compositor sent. Throws ListenerFailure (display lost) when it has gone.
    void dispatch();

    // Presses and lets go of each character's key. Throws ListenerFailure (typing failure) for a
    // character without a key, or when the keys cannot be sent.
    void type(std::u32string_view text);

    // The keymap text that the keyboard is given: a key for each character, from keycode 248.
    static std::string keymapFor(const std::u32string& characters);

    static void onGlobal(void* data, wl_registry* registry, unsigned name, const char* interface,
                         unsigned version);
    static void onGlobalRemove(void* data, wl_registry* registry, unsigned name);

private:
    void uploadKeymap();

    std::u32string characters_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
};

}  // namespace zelvar::listener

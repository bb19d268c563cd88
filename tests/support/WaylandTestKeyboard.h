#pragma once

#include <chrono>
#include <filesystem>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace zelvar::testing {

// A keyboard of the tests' own in a Wayland session, with a US layout, whose keys go down and up
// by their kernel codes as a user's do: its modifier keys are keys like the others, and the
// modifiers it reports follow from them as a keyboard's do. (wtype sets a modifier state without
// pressing the keys, or presses them without a modifier state.)
class WaylandTestKeyboard {
public:
    explicit WaylandTestKeyboard(const std::filesystem::path& waylandSocket);
    ~WaylandTestKeyboard();
    WaylandTestKeyboard(const WaylandTestKeyboard&) = delete;
    WaylandTestKeyboard& operator=(const WaylandTestKeyboard&) = delete;

    void down(int code);
    void up(int code);
    // Each key down in order, then up in the reverse order, `gap` apart.
    void pressTogether(const std::vector<int>& codes,
                       std::chrono::milliseconds gap = std::chrono::milliseconds(5));

    static void onGlobal(void* data, wl_registry* registry, unsigned name, const char* interface,
                         unsigned version);

private:
    void key(int code, bool pressed);

    wl_display* display_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;  // what the keys pressed so far make of the modifiers
};

// Kernel key codes (linux/input-event-codes.h) of the keys the tests press.
namespace key_code {
inline constexpr int kTab = 15;
inline constexpr int kS = 31;
inline constexpr int kD = 32;
inline constexpr int kLeftCtrl = 29;
inline constexpr int kLeftAlt = 56;
inline constexpr int kSpace = 57;
inline constexpr int kEscape = 1;
}  // namespace key_code

}  // namespace zelvar::testing

/*
 * Plays a keyboard to a Wayland compositor through the virtual keyboard protocol. The constructor
 * connects, finds a seat and the keyboard manager among the compositor's globals, and hands over a
 * US keymap, which must come before the first key. From then on each key change goes through
 * key(), which sends the key, updates a local xkb state made from the same keymap, and sends the
 * modifiers that result. It then waits for a round trip, so changes are handled one by one.
 */
#include "WaylandTestKeyboard.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace zelvar::testing {
namespace {

void onGlobalRemove(void*, wl_registry*, unsigned) {}

// libwayland keeps a pointer to this table and aborts on an event whose entry is null, so the
// table is static and has a handler for removals too.
const wl_registry_listener kRegistryListener = {.global = WaylandTestKeyboard::onGlobal,
                                                .global_remove = onGlobalRemove};

}  // namespace

// Called once for each global while a round trip dispatches events. The first seat offered is
// kept; later ones are passed over.
void WaylandTestKeyboard::onGlobal(void* data, wl_registry* registry, unsigned name,
                                   const char* interface, unsigned) {
    auto* self = static_cast<WaylandTestKeyboard*>(data);
    const std::string_view offered = interface;
    if (offered == wl_seat_interface.name && self->seat_ == nullptr) {
        self->seat_ =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (offered == zwp_virtual_keyboard_manager_v1_interface.name) {
        self->manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

WaylandTestKeyboard::WaylandTestKeyboard(const std::filesystem::path& waylandSocket) {
    display_ = wl_display_connect(waylandSocket.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot connect to " + waylandSocket.string());
    }
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &kRegistryListener, this);
    // The globals arrive as events; without this wait seat_ and manager_ would still be null
    // below.
    wl_display_roundtrip(display_);
    if (seat_ == nullptr || manager_ == nullptr) {
        throw std::runtime_error("the compositor offers no virtual keyboard");
    }
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{
        .rules = "evdev", .model = "pc105", .layout = "us", .variant = "", .options = ""};
    keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap_ == nullptr) {
        throw std::runtime_error("no US keymap (xkb-data)");
    }
    state_ = xkb_state_new(keymap_);
    const std::unique_ptr<char, decltype(&std::free)> text(
        xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1), std::free);
    const std::string keymap = text.get();
    // The keymap travels as a file descriptor, and its size counts the closing zero byte, hence
    // size() + 1 both written and announced.
    const int file = memfd_create("test-keymap", MFD_CLOEXEC);
    if (file < 0 ||
        write(file, keymap.c_str(), keymap.size() + 1) != static_cast<ssize_t>(keymap.size() + 1)) {
        throw std::runtime_error("cannot write the keymap");
    }
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file,
                                   static_cast<std::uint32_t>(keymap.size() + 1));
    // libwayland duplicates the descriptor when the request is made, so this one can be closed
    // before the request is sent.
    close(file);
    if (wl_display_roundtrip(display_) < 0) {
        throw std::runtime_error("the compositor refused the keyboard");
    }
}

WaylandTestKeyboard::~WaylandTestKeyboard() {
    zwp_virtual_keyboard_v1_destroy(keyboard_);
    // Lets the compositor handle the destroy request before the connection closes.
    wl_display_roundtrip(display_);
    wl_display_disconnect(display_);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

// `code` is the kernel's; xkb numbers the same keys 8 higher, so Left Ctrl, 29, is 37 in the
// state. The time is in milliseconds: 12 s and 345678901 ns give 12345.
void WaylandTestKeyboard::key(int code, bool pressed) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    zwp_virtual_keyboard_v1_key(
        keyboard_, static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000),
        static_cast<std::uint32_t>(code),
        pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    // The compositor takes a virtual keyboard's modifiers from its client, as a keyboard's
    // driver would work them out from its keys.
    xkb_state_update_key(state_, static_cast<xkb_keycode_t>(code + 8),
                         pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
    zwp_virtual_keyboard_v1_modifiers(
        keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
        xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
        xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
    wl_display_roundtrip(display_);
}

void WaylandTestKeyboard::down(int code) {
    key(code, true);
}

void WaylandTestKeyboard::up(int code) {
    key(code, false);
}

// For Ctrl, Alt and S (29, 56, 31) the releases go 31, 56, 29, so the modifiers enclose the key.
// The gap follows each event, the last one too: six pauses here.
void WaylandTestKeyboard::pressTogether(const std::vector<int>& codes,
                                        std::chrono::milliseconds gap) {
    for (const int code : codes) {
        down(code);
        std::this_thread::sleep_for(gap);
    }
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        up(*code);
        std::this_thread::sleep_for(gap);
    }
}

}  // namespace zelvar::testing

/*
 * Types characters through a virtual keyboard that has its own Wayland connection and its own
 * keymap. The constructor runs in a fixed order: connect, learn the compositor's globals, create
 * the keyboard, upload the keymap, and wait for the compositor's verdict. A character's position
 * in characters_ decides its keycode, both in the keymap text and in type(), so the two must
 * compute it alike and the string must not change after the upload. Requests are only buffered by
 * libwayland until a roundtrip or a flush sends them.
 */
#include "WaylandVirtualKeyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "ListenerFailure.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace zelvar::listener {
namespace {

// High keycodes, which no layout's keys and few key bindings use (sway's bindcode matches the
// code whatever the keymap); X11 programs through XWayland see no keycodes above 255.
constexpr unsigned kFirstKeycode = 248;
// The range 248 to 255 holds eight keys, which is the most characters one keyboard can have.
constexpr unsigned kLastKeycode = 255;
// Wayland's key codes are the kernel's, 8 below XKB's.
constexpr unsigned kEvdevOffset = 8;

// The static members serve as C callbacks; the object itself reaches them through the data pointer
// given along with this table.
const wl_registry_listener kRegistryListener = {
    .global = WaylandVirtualKeyboard::onGlobal,
    .global_remove = WaylandVirtualKeyboard::onGlobalRemove,
};

// Used for the error text only. It mirrors libwayland's own choice, which falls back to wayland-0
// when WAYLAND_DISPLAY is not set.
std::string compositorName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && *name != '\0' ? name : "wayland-0";
}

// The monotonic clock doesn't jump when the wall clock is set. The cast keeps the low 32 bits, so
// the value wraps around after about 49.7 days, which suits event times that only matter relative
// to each other.
std::uint32_t nowInMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace

WaylandVirtualKeyboard::WaylandVirtualKeyboard(std::u32string characters)
    : characters_(std::move(characters)) {
    // Tested before connecting. Repeated characters count as well, since keymapFor() makes a key
    // for each position.
    if (characters_.size() > kLastKeycode - kFirstKeycode + 1) {
        throw ListenerFailure(kInternalFailure, "too many characters for one virtual keyboard");
    }
    display_ = wl_display_connect(nullptr);
    if (display_ == nullptr) {
        throw ListenerFailure(kDisplayUnavailable, "cannot connect to the Wayland compositor \"" +
                                                       compositorName() +
                                                       "\": " + std::strerror(errno));
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The registry announces the globals as events. The roundtrip waits until those already on
    // offer have gone through onGlobal(), so a null seat_ or manager_ afterwards means that the
    // compositor has none.
    if (wl_display_roundtrip(display_) < 0) {
        throw ListenerFailure(kDisplayUnavailable, "the Wayland compositor did not answer");
    }
    if (seat_ == nullptr) {
        throw ListenerFailure(kDisplayUnavailable, "the Wayland compositor has no seat");
    }
    if (manager_ == nullptr) {
        throw ListenerFailure(kDisplayUnavailable,
                              "the Wayland compositor offers no virtual keyboard "
                              "(zwp_virtual_keyboard_manager_v1)");
    }
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);
    // The keymap has to follow the keyboard's creation and come before the first key, because the
    // protocol treats a key without a keymap as an error.
    uploadKeymap();
    // A compositor that refuses us says so by a protocol error on the connection.
    if (wl_display_roundtrip(display_) < 0) {
        throw ListenerFailure(kDisplayUnavailable,
                              "the Wayland compositor refused a virtual keyboard (error " +
                                  std::to_string(wl_display_get_error(display_)) + ")");
    }
}

// The protocol objects go before the connection they belong to. The flush sends their destroy
// requests, as disconnecting alone does not write out what is still buffered.
WaylandVirtualKeyboard::~WaylandVirtualKeyboard() {
    if (keyboard_ != nullptr) {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
    }
    if (manager_ != nullptr) {
        zwp_virtual_keyboard_manager_v1_destroy(manager_);
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    if (display_ != nullptr) {
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

void WaylandVirtualKeyboard::onGlobal(void* data, wl_registry* registry, unsigned name,
                                      const char* interface, unsigned /*version*/) {
    auto* self = static_cast<WaylandVirtualKeyboard*>(data);
    const std::string_view offered = interface;
    // The first seat offered is kept and later ones are ignored. Binding at version 1 is enough
    // for the requests used here, and every compositor that offers the interface supports it.
    if (offered == wl_seat_interface.name && self->seat_ == nullptr) {
        self->seat_ =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (offered == zwp_virtual_keyboard_manager_v1_interface.name &&
               self->manager_ == nullptr) {
        self->manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

// The listener table needs an entry for this event, as libwayland calls through it. Removals
// change nothing here: if the compositor itself goes, dispatch() finds out.
void WaylandVirtualKeyboard::onGlobalRemove(void*, wl_registry*, unsigned) {}

int WaylandVirtualKeyboard::descriptor() const {
    return wl_display_get_fd(display_);
}

// Blocks when nothing has arrived, so call it once a poll has shown the descriptor readable.
void WaylandVirtualKeyboard::dispatch() {
    if (wl_display_dispatch(display_) < 0) {
        throw ListenerFailure(kDisplayLost, "the Wayland compositor has gone");
    }
}

std::string WaylandVirtualKeyboard::keymapFor(const std::u32string& characters) {
    std::string keycodes;
    std::string symbols;
    // For "é" alone this writes "<Z0> = 248;" among the keycodes and "key <Z0> { [ eacute ] };"
    // among the symbols. Names go by position, so they are plain ASCII whatever the character.
    for (std::size_t index = 0; index < characters.size(); ++index) {
        const std::string key = "<Z" + std::to_string(index) + ">";
        keycodes += "        " + key + " = " + std::to_string(kFirstKeycode + index) + ";\n";
        char name[64] = {};
        xkb_keysym_get_name(xkb_utf32_to_keysym(characters[index]), name, sizeof name);
        symbols += "        key " + key + " { [ " + name + " ] };\n";
    }
    // Each key has a single level and its type looks at no modifiers, so Shift or Ctrl cannot
    // select another symbol. The sections are complete in themselves, which lets the context below
    // do without include paths and environment settings.
    const std::string source =
        "xkb_keymap {\n"
        "    xkb_keycodes { minimum = 8; maximum = 255;\n" +
        keycodes +
        "    };\n"
        "    xkb_types { type \"ONE_LEVEL\" { modifiers = none; level_name[Level1] = \"Any\"; }; "
        "};\n"
        "    xkb_compatibility { };\n"
        "    xkb_symbols {\n" +
        symbols +
        "    };\n"
        "};\n";
    // Compiled here and written out whole, as the compositor's own library will read it.
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                       XKB_CONTEXT_NO_ENVIRONMENT_NAMES)),
        xkb_context_unref);
    // A context that could not be made leads to a null keymap, so one check below covers both
    // failures. The keymap is declared after the context and is therefore released before it.
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        context ? xkb_keymap_new_from_string(context.get(), source.c_str(),
                                             XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr,
        xkb_keymap_unref);
    if (!keymap) {
        throw ListenerFailure(kInternalFailure, "cannot make the virtual keyboard's keymap");
    }
    const std::unique_ptr<char, decltype(&std::free)> text(
        xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), std::free);
    return text ? std::string(text.get()) : std::string();
}

void WaylandVirtualKeyboard::uploadKeymap() {
    const std::string keymap = keymapFor(characters_);
    // An anonymous file in memory, which needs no name on disk. Sealing must be allowed at
    // creation, or adding the seals below would be refused.
    const int file = memfd_create("zelvar-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    // The size counts the closing NUL, as the compositor reads the text from a mapping.
    const std::size_t size = keymap.size() + 1;
    bool written = file >= 0 && write(file, keymap.c_str(), size) == static_cast<ssize_t>(size);
    if (written) {
        // Sealed: the compositor maps what it was given, and nobody changes it under it.
        written = fcntl(file, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) == 0;
    }
    if (!written) {
        // Saved before close(), which may change errno.
        const std::string reason = std::strerror(errno);
        if (file >= 0) {
            close(file);
        }
        throw ListenerFailure(kInternalFailure, "cannot hand over the keymap: " + reason);
    }
    // The request takes a copy of the descriptor.
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file,
                                   static_cast<std::uint32_t>(size));
    close(file);
}

void WaylandVirtualKeyboard::type(std::u32string_view text) {
    for (const char32_t character : text) {
        // Finds the first position, so of two equal characters the earlier one's key is used.
        const std::size_t index = characters_.find(character);
        if (index == std::u32string::npos) {
            throw ListenerFailure(kTypingFailure, "no key types U+" + std::to_string(character));
        }
        // The keymap counts in XKB codes and the request in kernel codes: the third character has
        // index 2, XKB code 250, and is sent as 242.
        const auto code = static_cast<std::uint32_t>(kFirstKeycode + index - kEvdevOffset);
        const std::uint32_t time = nowInMilliseconds();
        // Press and release go out as a pair for each character, so a doubled letter gives two
        // separate presses and no key stays down to repeat.
        zwp_virtual_keyboard_v1_key(keyboard_, time, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        zwp_virtual_keyboard_v1_key(keyboard_, time, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    // The flush returns -1 with EAGAIN when the socket is full, keeping the unsent rest in the
    // buffer, so flushing again continues where it stopped. An interrupted call is simply
    // repeated.
    while (wl_display_flush(display_) < 0) {
        if (errno == EAGAIN) {
            // The compositor reads slowly: wait until it has room.
            pollfd writable{.fd = descriptor(), .events = POLLOUT, .revents = 0};
            // Waits a second at most and then flushes again, whatever poll() returned; a broken
            // connection shows up as an error of that flush.
            poll(&writable, 1, 1000);
        } else if (errno != EINTR) {
            throw ListenerFailure(kTypingFailure, std::string("cannot send the keys to the "
                                                              "Wayland compositor: ") +
                                                      std::strerror(errno));
        }
    }
}

}  // namespace zelvar::listener

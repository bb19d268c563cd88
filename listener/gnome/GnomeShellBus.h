#pragma once

#include <systemd/sd-bus.h>

#include <deque>
#include <optional>
#include <string>

namespace zelvar::listener {

// The listener's line to Zelvar Hotkey's GNOME Shell extension, on the session bus: bind and let
// go of accelerators, tell the other listeners something, type a text into the focus, and hear
// the presses, the other listeners and the shell's end. Failures throw ListenerFailure.
class GnomeShellBus {
public:
    struct Event {
        enum class Kind {
            Pressed,  // text: the accelerator
            Told,     // text: what a listener told the others
            Ended,    // the extension was turned off, or the shell left the bus
        };
        Kind kind = Kind::Pressed;
        std::string text;
    };

    GnomeShellBus();
    ~GnomeShellBus();
    GnomeShellBus(const GnomeShellBus&) = delete;
    GnomeShellBus& operator=(const GnomeShellBus&) = delete;

    // Throws kHotkeyInUse when the shell has given the keys to something else, and
    // kDisplayUnavailable when the extension does not answer.
    void bind(const std::string& accelerator);
    void unbind(const std::string& accelerator);
    void tell(const std::string& message);
    enum class Typed { Typed, X11Window, Nowhere };
    // Into the focused text field, or where the focus is that the shell could not type into.
    Typed type(const std::string& utf8);

    // What GNOME Shell says of the extension `uuid` (its ExtensionState); none when it knows no
    // such extension or does not answer.
    std::optional<int> extensionState(const std::string& uuid);

    // Readable when the bus has something for us.
    int descriptor() const;
    // What has come, in order; none when nothing waits. Never blocks.
    std::optional<Event> next();

private:
    static int onSignal(sd_bus_message* message, void* self, sd_bus_error* error);
    static int onOwnerChange(sd_bus_message* message, void* self, sd_bus_error* error);
    void call(const char* method, const char* argument, sd_bus_message** reply);

    sd_bus* bus_ = nullptr;
    sd_bus_slot* signals_ = nullptr;
    sd_bus_slot* owner_ = nullptr;
    std::deque<Event> events_;
};

}  // namespace zelvar::listener

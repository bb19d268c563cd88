/*
 * Talks to the shell's extension over sd-bus: blocking method calls go out, and signals come back
 * as events. The two match callbacks put what they hear into one queue, and next() runs sd-bus
 * until that queue has something to hand out. The callbacks run only while next() processes the
 * bus, so nothing is heard without it. Requests to the extension go through call(), which turns
 * bus errors into ListenerFailure.
 */
#include "GnomeShellBus.h"

#include <systemd/sd-bus.h>

#include <cstring>

#include "ListenerFailure.h"

namespace zelvar::listener {
namespace {

constexpr const char* kShell = "org.gnome.Shell";
constexpr const char* kPath = "/org/zelvar/hotkey/Shell";
constexpr const char* kInterface = "org.zelvar.hotkey.Shell";
constexpr const char* kRefused = "org.zelvar.hotkey.Shell.Refused";

// sd-bus returns a negative errno, so the sign is turned before the lookup: -13 is looked up as
// 13, EACCES.
std::string describe(int result) {
    return std::strerror(-result);
}

}  // namespace

GnomeShellBus::GnomeShellBus() {
    int result = sd_bus_open_user(&bus_);
    if (result < 0) {
        throw ListenerFailure(kDisplayUnavailable,
                              "cannot reach the session bus: " + describe(result));
    }
    // Every signal of our interface that the shell sends us, whether to us alone (a press) or to
    // all (a listener's message, the extension's end).
    result = sd_bus_match_signal(bus_, &signals_, kShell, kPath, kInterface, nullptr,
                                 &GnomeShellBus::onSignal, this);
    if (result >= 0) {
        // A shell that crashes sends no signal of its own; the bus daemon announces that its name
        // lost the owner. The matches keep `this`, so the object must stay where it was made.
        result = sd_bus_match_signal(bus_, &owner_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "NameOwnerChanged",
                                     &GnomeShellBus::onOwnerChange, this);
    }
    if (result < 0) {
        throw ListenerFailure(kDisplayUnavailable,
                              "cannot listen on the session bus: " + describe(result));
    }
}

GnomeShellBus::~GnomeShellBus() {
    // Each slot holds a reference to the bus, so both go before the bus is flushed, closed and
    // released.
    sd_bus_slot_unref(owner_);
    sd_bus_slot_unref(signals_);
    sd_bus_flush_close_unref(bus_);
}

int GnomeShellBus::onSignal(sd_bus_message* message, void* self, sd_bus_error*) {
    auto* bus = static_cast<GnomeShellBus*>(self);
    const char* member = sd_bus_message_get_member(message);
    Event event;
    if (std::strcmp(member, "Ended") == 0) {
        event.kind = Event::Kind::Ended;
    } else {
        event.kind = std::strcmp(member, "Pressed") == 0 ? Event::Kind::Pressed : Event::Kind::Told;
        const char* text = nullptr;
        // A message without a string is dropped. The text belongs to the message, so the event
        // takes a copy.
        if (sd_bus_message_read(message, "s", &text) < 0 || text == nullptr) {
            return 0;
        }
        event.text = text;
    }
    bus->events_.push_back(std::move(event));
    return 0;
}

int GnomeShellBus::onOwnerChange(sd_bus_message* message, void* self, sd_bus_error*) {
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    // Only an empty new owner counts: from ":1.20" to "" queues Ended, while a shell taking the
    // name, from "" to ":1.20", queues nothing.
    if (sd_bus_message_read(message, "sss", &name, &before, &after) >= 0 &&
        std::strcmp(name, kShell) == 0 && after[0] == '\0') {
        static_cast<GnomeShellBus*>(self)->events_.push_back({Event::Kind::Ended, {}});
    }
    return 0;
}

// Blocks until the answer or an error. A null `reply` discards the answer; otherwise the caller
// must unref it. Signals that arrive meanwhile wait inside sd-bus for next().
void GnomeShellBus::call(const char* method, const char* argument, sd_bus_message** reply) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int result =
        sd_bus_call_method(bus_, kShell, kPath, kInterface, method, &error, reply, "s", argument);
    if (result >= 0) {
        return;
    }
    // Both strings belong to the error and must be copied before it is freed.
    const std::string name = error.name != nullptr ? error.name : "";
    const std::string text = error.message != nullptr ? error.message : describe(result);
    sd_bus_error_free(&error);
    // Only the extension's own refusal means the keys are taken; a timeout or an absent extension
    // falls through to kDisplayUnavailable.
    if (name == kRefused) {
        throw ListenerFailure(kHotkeyInUse, text);
    }
    throw ListenerFailure(kDisplayUnavailable,
                          "Zelvar Hotkey's GNOME Shell extension does not answer: " + text);
}

void GnomeShellBus::bind(const std::string& accelerator) {
    call("Bind", accelerator.c_str(), nullptr);
}

void GnomeShellBus::unbind(const std::string& accelerator) {
    call("Unbind", accelerator.c_str(), nullptr);
}

void GnomeShellBus::tell(const std::string& message) {
    call("Tell", message.c_str(), nullptr);
}

GnomeShellBus::Typed GnomeShellBus::type(const std::string& utf8) {
    sd_bus_message* reply = nullptr;
    call("Type", utf8.c_str(), &reply);
    const char* outcome = nullptr;
    const int result = sd_bus_message_read(reply, "s", &outcome);
    // `outcome` points into the reply, so it is copied before the unref. An unreadable reply
    // becomes an empty answer, which ends in the throw below.
    const std::string answer = result >= 0 && outcome != nullptr ? outcome : "";
    sd_bus_message_unref(reply);
    if (answer == "typed") {
        return Typed::Typed;
    }
    if (answer == "x11") {
        return Typed::X11Window;
    }
    if (answer == "none") {
        return Typed::Nowhere;
    }
    throw ListenerFailure(kTypingFailure, "the GNOME Shell extension's answer is unreadable");
}

std::optional<int> GnomeShellBus::extensionState(const std::string& uuid) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus_, "org.gnome.Shell", "/org/gnome/Shell",
                           "org.gnome.Shell.Extensions", "GetExtensionInfo", &error, &reply, "s",
                           uuid.c_str()) < 0) {
        sd_bus_error_free(&error);
        return std::nullopt;
    }
    std::optional<int> state;
    // The answer is a dictionary of names to variants; "state" is read as a double, so 1.0 gives
    // 1.
    if (sd_bus_message_enter_container(reply, 'a', "{sv}") > 0) {
        while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
            const char* key = nullptr;
            double value = 0;
            if (sd_bus_message_read(reply, "s", &key) > 0 && std::strcmp(key, "state") == 0 &&
                sd_bus_message_read(reply, "v", "d", &value) > 0) {
                state = static_cast<int>(value);
            } else {
                // An entry can be left only once its value is consumed, so values of other keys
                // are skipped.
                sd_bus_message_skip(reply, "v");
            }
            sd_bus_message_exit_container(reply);
        }
    }
    sd_bus_message_unref(reply);
    return state;
}

// Signals read during a call have already left the socket, so empty next() before polling this.
int GnomeShellBus::descriptor() const {
    return sd_bus_get_fd(bus_);
}

std::optional<GnomeShellBus::Event> GnomeShellBus::next() {
    // One round may handle a message that queues no event, so it repeats until an event is there
    // or sd-bus has no more work.
    while (events_.empty()) {
        const int result = sd_bus_process(bus_, nullptr);
        if (result < 0) {
            // A lost connection is reported like the shell's end.
            events_.push_back({Event::Kind::Ended, {}});
            break;
        }
        if (result == 0) {
            break;
        }
    }
    if (events_.empty()) {
        return std::nullopt;
    }
    Event event = std::move(events_.front());
    events_.pop_front();
    return event;
}

}  // namespace zelvar::listener

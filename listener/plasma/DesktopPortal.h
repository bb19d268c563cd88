#pragma once

#include <systemd/sd-bus.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelvar::listener {

// The listener's line to the desktop portal (xdg-desktop-portal) on the session bus: a global
// shortcuts session that binds the hotkey and hears its presses, a remote desktop session whose
// keyboard types, and the other listeners' messages, which each sends to all on the bus. The
// sessions end with the connection, however the listener ends. Failures throw ListenerFailure.
class DesktopPortal {
public:
    struct Event {
        enum class Kind {
            Activated,  // text: the shortcut's id
            Told,       // text: what a listener told the others
            Closed,     // the portal closed one of our sessions
            Ended,      // the portal left the bus
            Gone,       // text: a connection watched with watchForEnd() has left the bus
        };
        Kind kind = Kind::Activated;
        std::string text;
        std::string sender;  // with Told: the teller's connection
    };

    struct Shortcut {
        std::string id;
        std::string description;
        std::string trigger;  // in freedesktop.org's shortcut format: "CTRL+ALT+s"
    };

    // `applicationId` names the program to the portal, as its desktop file does.
    explicit DesktopPortal(const std::string& applicationId);
    ~DesktopPortal();
    DesktopPortal(const DesktopPortal&) = delete;
    DesktopPortal& operator=(const DesktopPortal&) = delete;

    // Binds the shortcuts in a new global shortcuts session of ours. Throws kDisplayUnavailable
    // when the portal binds none of them (Plasma 6.0).
    void bindShortcuts(const std::vector<Shortcut>& shortcuts);

    // A keyboard of a remote desktop session, which the user allows once: `restoreToken` (empty
    // at first) stands for that leave. Returns the token for the next time.
    std::string openKeyboard(const std::string& restoreToken);
    void pressKeysym(unsigned keysym, bool down);
    void pressKeycode(unsigned keycode, bool down);  // Linux's key codes

    void tell(const std::string& message);
    // Says Gone once the connection `name` (another listener's) has left the bus, at once when it
    // has already.
    void watchForEnd(const std::string& name);

    // Readable when the bus has something for us.
    int descriptor() const;
    // What has come, in order; none when nothing waits. Never blocks.
    std::optional<Event> next();

private:
    // What a request's Response carried: its code (0 granted, 1 refused by the user, 2 ended
    // otherwise) and the results that the calls here read.
    struct Response {
        unsigned code = 2;
        std::map<std::string, std::string> texts;  // strings and object paths
        std::map<std::string, unsigned> numbers;
        std::vector<std::string> shortcuts;  // the ids of those bound
    };
    using Arguments = std::function<int(sd_bus_message*, const std::string& token)>;

    Response request(const char* interface, const char* method, const Arguments& arguments,
                     std::chrono::seconds patience);
    std::string createSession(const char* interface);
    void notifyKey(const char* method, unsigned code, bool down);
    static int onSignal(sd_bus_message* message, void* self, sd_bus_error* error);
    static int onOwnerChange(sd_bus_message* message, void* self, sd_bus_error* error);
    static int onResponse(sd_bus_message* message, void* self, sd_bus_error* error);

    sd_bus* bus_ = nullptr;
    std::string sender_;  // our unique name as the portal writes it in its paths
    unsigned tokens_ = 0;
    std::vector<sd_bus_slot*> slots_;
    std::string shortcutsSession_;
    std::string keyboardSession_;
    std::optional<Response> response_;  // the one awaited, once it has come
    std::deque<Event> events_;
    std::vector<std::string> watched_;  // connections whose end is to be said
};

}  // namespace zelvar::listener

/*
 * Speaks to the desktop portal over one sd-bus connection and without a thread: signals are
 * dispatched only while request() or next() runs sd_bus_process(). The handlers turn what arrives
 * into events_, which next() hands out one at a time, while the answer to a request goes into
 * response_, where request() waits for it. Sessions, shortcuts and the keyboard are all asked for
 * through request(), and events that come meanwhile stay queued for next(). openKeyboard() must
 * succeed before keys are pressed; bindShortcuts() may be repeated and replaces its earlier
 * session.
 */
#include "DesktopPortal.h"

#include <algorithm>
#include <cstring>

#include "ListenerFailure.h"

namespace zelvar::listener {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcuts = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
// Where the listeners tell each other about the hotkey: a signal to all on the bus.
constexpr const char* kListenersPath = "/org/zelvar/hotkey/Listener";
constexpr const char* kListeners = "org.zelvar.hotkey.Listener";

// The remote desktop's devices, and how long the user's leave is kept.
constexpr unsigned kKeyboardDevice = 1;
constexpr unsigned kKeptUntilRevoked = 2;
constexpr unsigned kKeyPressed = 1;
constexpr unsigned kKeyReleased = 0;

// A question that the portal answers at once; one that the user may have to answer takes longer.
constexpr std::chrono::seconds kAtOnce{30};
// Counted by request() from the moment the portal has accepted the call, not from when the call is
// sent.
constexpr std::chrono::seconds kUsersAnswer{300};

// sd-bus returns errors as negative errno values, so a result of -2 is looked up as errno 2.
std::string describe(int result) {
    return std::strerror(-result);
}

// The bus's own error message is preferred where there is one, as it says more than the errno
// text.
[[noreturn]] void fail(ExitCode code, const std::string& what, int result,
                       const sd_bus_error* error = nullptr) {
    const std::string text =
        error != nullptr && error->message != nullptr ? error->message : describe(result);
    throw ListenerFailure(code, what + ": " + text);
}

// Reads one value of a result's variant into the response, by its type.
void readResult(sd_bus_message* message, const std::string& key,
                std::map<std::string, std::string>& texts, std::map<std::string, unsigned>& numbers,
                std::vector<std::string>& shortcuts) {
    // The cursor has to get past the variant even when its value is of no use here, since
    // onResponse() can leave the dictionary entry only once its contents are consumed. Hence the
    // skips for unknown types.
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(message, &type, &contents) <= 0 || type != 'v' ||
        contents == nullptr) {
        sd_bus_message_skip(message, "v");
        return;
    }
    // Strings and object paths share one map, so a caller such as createSession() finds a session
    // handle whichever of the two types the portal sends it as. The text belongs to the message
    // and is copied into the map.
    if (std::strcmp(contents, "s") == 0 || std::strcmp(contents, "o") == 0) {
        const char* text = nullptr;
        if (sd_bus_message_read(message, "v", contents, &text) > 0 && text != nullptr) {
            texts[key] = text;
        }
    } else if (std::strcmp(contents, "u") == 0) {
        unsigned number = 0;
        if (sd_bus_message_read(message, "v", "u", &number) > 0) {
            numbers[key] = number;
        }
    } else if (key == "shortcuts" && std::strcmp(contents, "a(sa{sv})") == 0) {
        sd_bus_message_enter_container(message, 'v', contents);
        sd_bus_message_enter_container(message, 'a', "(sa{sv})");
        // Only the id of each bound shortcut is kept; its properties are skipped so that the
        // struct can be left and the next one entered. An empty array leaves the list empty, which
        // bindShortcuts() takes as nothing bound.
        while (sd_bus_message_enter_container(message, 'r', "sa{sv}") > 0) {
            const char* id = nullptr;
            if (sd_bus_message_read(message, "s", &id) > 0 && id != nullptr) {
                shortcuts.emplace_back(id);
            }
            sd_bus_message_skip(message, "a{sv}");
            sd_bus_message_exit_container(message);
        }
        sd_bus_message_exit_container(message);
        sd_bus_message_exit_container(message);
    } else {
        sd_bus_message_skip(message, "v");
    }
}

}  // namespace

DesktopPortal::DesktopPortal(const std::string& applicationId) {
    int result = sd_bus_open_user(&bus_);
    if (result < 0) {
        fail(kDisplayUnavailable, "cannot reach the session bus", result);
    }
    const char* unique = nullptr;
    result = sd_bus_get_unique_name(bus_, &unique);
    if (result < 0 || unique == nullptr) {
        fail(kDisplayUnavailable, "cannot reach the session bus", result);
    }
    // ":1.42" is written "1_42" in the paths of our requests.
    sender_ = unique + 1;
    std::replace(sender_.begin(), sender_.end(), '.', '_');
    const auto match = [&](const char* sender, const char* path, const char* interface,
                           const char* member, sd_bus_message_handler_t handler) {
        sd_bus_slot* slot = nullptr;
        const int matched =
            sd_bus_match_signal(bus_, &slot, sender, path, interface, member, handler, this);
        if (matched < 0) {
            fail(kDisplayUnavailable, "cannot listen on the session bus", matched);
        }
        // Kept for the destructor: a match lasts only as long as its slot.
        slots_.push_back(slot);
    };
    // No path is given for the portal's signals, because our sessions do not exist yet; onSignal()
    // compares the session instead.
    match(kPortal, nullptr, kShortcuts, "Activated", &DesktopPortal::onSignal);
    match(kPortal, nullptr, "org.freedesktop.portal.Session", "Closed", &DesktopPortal::onSignal);
    // Any connection may be the sender here, since every listener has a bus name of its own.
    match(nullptr, kListenersPath, kListeners, "Told", &DesktopPortal::onSignal);
    match("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "NameOwnerChanged", &DesktopPortal::onOwnerChange);
    // A program outside a sandbox names itself to the portal before its first request (portals
    // from 1.19 on); an older portal knows it by its process.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // The result is left unchecked: a portal without this interface is still usable, and a real
    // loss of the portal shows at the first request.
    sd_bus_call_method(bus_, kPortal, kPortalPath, "org.freedesktop.host.portal.Registry",
                       "Register", &error, nullptr, "sa{sv}", applicationId.c_str(), 0);
    sd_bus_error_free(&error);
}

DesktopPortal::~DesktopPortal() {
    // A slot holds a reference to the bus, so the slots go first; otherwise the last unref below
    // would not free the connection.
    for (sd_bus_slot* slot : slots_) {
        sd_bus_slot_unref(slot);
    }
    sd_bus_flush_close_unref(bus_);
}

// Serves three matches and tells them apart by the signal's name. It only queues events and always
// returns 0, so that sd-bus goes on to other handlers of the same message.
int DesktopPortal::onSignal(sd_bus_message* message, void* self, sd_bus_error*) {
    auto* portal = static_cast<DesktopPortal*>(self);
    const char* member = sd_bus_message_get_member(message);
    const char* path = sd_bus_message_get_path(message);
    if (std::strcmp(member, "Closed") == 0) {
        // The signal is sent from the session's own object, so its path names the session.
        // Sessions that are not recorded as ours, such as one just replaced in bindShortcuts(),
        // are passed over.
        if (path != nullptr &&
            (portal->shortcutsSession_ == path || portal->keyboardSession_ == path)) {
            portal->events_.push_back({Event::Kind::Closed, path, {}});
        }
        return 0;
    }
    // Messages are queued whoever sent them; the sender's connection goes along, so that the
    // reader can tell the tellers apart and give the name to watchForEnd().
    if (std::strcmp(member, "Told") == 0) {
        const char* text = nullptr;
        const char* sender = sd_bus_message_get_sender(message);
        if (sd_bus_message_read(message, "s", &text) > 0 && text != nullptr) {
            portal->events_.push_back({Event::Kind::Told, text, sender != nullptr ? sender : ""});
        }
        return 0;
    }
    // Activated (o session, s id, t timestamp, a{sv} options): of our session only.
    const char* session = nullptr;
    const char* id = nullptr;
    if (sd_bus_message_read(message, "os", &session, &id) > 0 && session != nullptr &&
        id != nullptr && portal->shortcutsSession_ == session) {
        portal->events_.push_back({Event::Kind::Activated, id, {}});
    }
    return 0;
}

int DesktopPortal::onOwnerChange(sd_bus_message* message, void* self, sd_bus_error*) {
    auto* portal = static_cast<DesktopPortal*>(self);
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    // The signal carries a name, its owner before and its owner after. Only an empty new owner
    // means that the name has left: (":1.42", ":1.42", "") is an end, while a name that appears or
    // changes hands is ignored.
    if (sd_bus_message_read(message, "sss", &name, &before, &after) <= 0 || after[0] != '\0') {
        return 0;
    }
    if (std::strcmp(name, kPortal) == 0) {
        portal->events_.push_back({Event::Kind::Ended, {}, {}});
    } else if (const auto watched =
                   std::find(portal->watched_.begin(), portal->watched_.end(), name);
               watched != portal->watched_.end()) {
        // Taken off the list before the event is queued, so one watch yields one Gone.
        portal->watched_.erase(watched);
        portal->events_.push_back({Event::Kind::Gone, name, {}});
    }
    return 0;
}

void DesktopPortal::watchForEnd(const std::string& name) {
    // A second watch on the same name adds nothing, which keeps the end from being said twice.
    if (std::find(watched_.begin(), watched_.end(), name) != watched_.end()) {
        return;
    }
    watched_.push_back(name);
    // Asked after the watch began: an end before it is told by the answer, one after by the bus.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int owned = 0;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s",
                           name.c_str()) >= 0 &&
        sd_bus_message_read(reply, "b", &owned) > 0 && owned == 0) {
        // The signal of the same end may already wait unread in the bus's queue. With the name
        // erased here, onOwnerChange() will find nothing to report when it gets to it. If the
        // question itself fails, the watch stays and the signal alone decides.
        std::erase(watched_, name);
        events_.push_back({Event::Kind::Gone, name, {}});
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
}

int DesktopPortal::onResponse(sd_bus_message* message, void* self, sd_bus_error*) {
    Response response;
    if (sd_bus_message_read(message, "u", &response.code) <= 0) {
        // An unreadable answer gets a code other than 0, so callers treat it as not granted.
        response.code = 2;
    } else if (sd_bus_message_enter_container(message, 'a', "{sv}") > 0) {
        while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
            const char* key = nullptr;
            if (sd_bus_message_read(message, "s", &key) > 0 && key != nullptr) {
                readResult(message, key, response.texts, response.numbers, response.shortcuts);
            }
            sd_bus_message_exit_container(message);
        }
    }
    // Setting response_ is what ends the wait in request(). There is one such place for all
    // requests, so only one may be under way at a time.
    static_cast<DesktopPortal*>(self)->response_ = std::move(response);
    return 0;
}

// A request's answer comes as a signal on an object of its own, whose path the portal makes from
// our name and the request's token: listened for before the request goes out.
DesktopPortal::Response DesktopPortal::request(const char* interface, const char* method,
                                               const Arguments& arguments,
                                               std::chrono::seconds patience) {
    // A fresh token per request gives each answer a path of its own. For the connection ":1.42"
    // the first is "zelvar1", answered at /org/freedesktop/portal/desktop/request/1_42/zelvar1.
    const std::string token = "zelvar" + std::to_string(++tokens_);
    const std::string path = std::string(kPortalPath) + "/request/" + sender_ + "/" + token;
    sd_bus_slot* slot = nullptr;
    int result =
        sd_bus_match_signal(bus_, &slot, kPortal, path.c_str(), "org.freedesktop.portal.Request",
                            "Response", &DesktopPortal::onResponse, this);
    if (result < 0) {
        fail(kDisplayUnavailable, "cannot listen on the session bus", result);
    }
    response_.reset();
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    result = sd_bus_message_new_method_call(bus_, &call, kPortal, kPortalPath, interface, method);
    if (result >= 0) {
        // The caller's function appends the whole argument list, including the token under
        // "handle_token"; without it the answer would come on a path that nobody listens to. A
        // negative result keeps the call from being sent.
        result = arguments(call, token);
    }
    if (result >= 0) {
        // This reply only says that the request was accepted. Signals that arrive during the call
        // are queued by sd-bus, so even a very quick answer is still there for the loop below.
        result = sd_bus_call(bus_, call, 0, &error, &reply);
    }
    sd_bus_message_unref(call);
    sd_bus_message_unref(reply);
    if (result < 0) {
        // Each way out of this method drops the slot. Were it kept, a late answer to a request
        // given up could fill response_ while the next request waits.
        sd_bus_slot_unref(slot);
        const std::string what = std::string("the desktop portal refused ") + method;
        // These names mean that the portal, or this interface of it, is not there at all, which is
        // reported differently from a request it turned down.
        const bool unknown = sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
                             sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_METHOD) ||
                             sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_INTERFACE) ||
                             sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_OBJECT);
        const std::string text = error.message != nullptr ? error.message : describe(result);
        sd_bus_error_free(&error);
        throw ListenerFailure(kDisplayUnavailable,
                              unknown ? "the desktop portal offers no " + std::string(interface)
                                      : what + ": " + text);
    }
    // A fixed deadline, so that unrelated signals, which wake the wait below, do not extend the
    // patience.
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!response_) {
        result = sd_bus_process(bus_, nullptr);
        if (result < 0) {
            sd_bus_slot_unref(slot);
            fail(kDisplayLost, "the session bus has gone", result);
        }
        // A positive result means that something was processed and more may be waiting; sleeping
        // is right only once it returns 0.
        if (result > 0) {
            continue;
        }
        // A portal that has left the bus will not answer, so waiting out the patience would be
        // pointless. The event stays in the queue, and next() still reports it.
        if (std::any_of(events_.begin(), events_.end(),
                        [](const Event& event) { return event.kind == Event::Kind::Ended; })) {
            sd_bus_slot_unref(slot);
            throw ListenerFailure(kDisplayLost, "the desktop portal has ended");
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            sd_bus_slot_unref(slot);
            throw ListenerFailure(kDisplayUnavailable,
                                  std::string("the desktop portal did not answer ") + method);
        }
        sd_bus_wait(bus_, static_cast<std::uint64_t>(left.count()));
    }
    sd_bus_slot_unref(slot);
    Response response = std::move(*response_);
    response_.reset();
    return response;
}

std::string DesktopPortal::createSession(const char* interface) {
    const Response response = request(
        interface, "CreateSession",
        [](sd_bus_message* call, const std::string& token) {
            // The same token serves both names, as the request and the session are objects under
            // different paths.
            return sd_bus_message_append(call, "a{sv}", 2, "handle_token", "s", token.c_str(),
                                         "session_handle_token", "s", token.c_str());
        },
        kAtOnce);
    const auto session = response.texts.find("session_handle");
    if (response.code != 0 || session == response.texts.end()) {
        throw ListenerFailure(kDisplayUnavailable,
                              std::string("the desktop portal made no session of ") + interface);
    }
    return session->second;
}

// In a session of its own each time: Plasma keeps a program's shortcuts by their names, and
// lets go of them with the session that bound them last; bound again in the same session, they
// stay with the session that another listener closed.
void DesktopPortal::bindShortcuts(const std::vector<Shortcut>& shortcuts) {
    if (!shortcutsSession_.empty()) {
        const std::string closed = shortcutsSession_;
        // Cleared before the old session is closed: onSignal() then no longer takes its late
        // presses or its Closed for ours. An error from Close is ignored, because the session may
        // already be gone.
        shortcutsSession_.clear();
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_call_method(bus_, kPortal, closed.c_str(), "org.freedesktop.portal.Session", "Close",
                           &error, nullptr, "");
        sd_bus_error_free(&error);
    }
    // Recorded before the shortcuts are bound, so if binding fails, the next call still closes
    // this session.
    shortcutsSession_ = createSession(kShortcuts);
    const Response response = request(
        kShortcuts, "BindShortcuts",
        [&](sd_bus_message* call, const std::string& token) {
            int result = sd_bus_message_append(call, "o", shortcutsSession_.c_str());
            // Once a step fails, the later ones are skipped and the first error is passed on to
            // request(), which then sends nothing.
            result = result < 0 ? result : sd_bus_message_open_container(call, 'a', "(sa{sv})");
            for (const Shortcut& shortcut : shortcuts) {
                result = result < 0 ? result
                                    : sd_bus_message_append(
                                          call, "(sa{sv})", shortcut.id.c_str(), 2, "description",
                                          "s", shortcut.description.c_str(), "preferred_trigger",
                                          "s", shortcut.trigger.c_str());
            }
            result = result < 0 ? result : sd_bus_message_close_container(call);
            return result < 0 ? result
                              : sd_bus_message_append(call, "sa{sv}", "", 1, "handle_token", "s",
                                                      token.c_str());
        },
        kUsersAnswer);
    // Plasma 6.0 answers with none, whatever it was asked.
    if (response.code != 0 || response.shortcuts.empty()) {
        throw ListenerFailure(kDisplayUnavailable,
                              "the desktop portal bound no shortcut (Plasma binds a program's "
                              "shortcuts from Plasma 6.1 on)");
    }
}

std::string DesktopPortal::openKeyboard(const std::string& restoreToken) {
    // A keyboard already granted is used again without asking the user; the caller gets its own
    // token back unchanged.
    if (!keyboardSession_.empty()) {
        return restoreToken;
    }
    // Held in a local until the user has agreed, so a refusal leaves keyboardSession_ empty and
    // the next call starts over with a new session.
    const std::string session = createSession(kRemoteDesktop);
    Response response = request(
        kRemoteDesktop, "SelectDevices",
        [&](sd_bus_message* call, const std::string& token) {
            int result = sd_bus_message_append(call, "o", session.c_str());
            result = result < 0 ? result : sd_bus_message_open_container(call, 'a', "{sv}");
            result = result < 0
                         ? result
                         : sd_bus_message_append(call, "{sv}", "handle_token", "s", token.c_str());
            result = result < 0
                         ? result
                         : sd_bus_message_append(call, "{sv}", "types", "u", kKeyboardDevice);
            result = result < 0 ? result
                                : sd_bus_message_append(call, "{sv}", "persist_mode", "u",
                                                        kKeptUntilRevoked);
            // The token is sent only when there is one; the first time, the portal has no earlier
            // leave to restore.
            if (!restoreToken.empty()) {
                result = result < 0 ? result
                                    : sd_bus_message_append(call, "{sv}", "restore_token", "s",
                                                            restoreToken.c_str());
            }
            return result < 0 ? result : sd_bus_message_close_container(call);
        },
        kAtOnce);
    if (response.code != 0) {
        throw ListenerFailure(kTypingFailure, "the desktop portal offers no keyboard to type with");
    }
    // Devices are chosen before Start, and it is Start that may put the question to the user,
    // hence the longer patience.
    response = request(
        kRemoteDesktop, "Start",
        [&](sd_bus_message* call, const std::string& token) {
            return sd_bus_message_append(call, "osa{sv}", session.c_str(), "", 1, "handle_token",
                                         "s", token.c_str());
        },
        kUsersAnswer);
    // A granted request is not enough, since the devices given come back as bits: 3 & 1 is 1 and
    // passes, 2 & 1 is 0 and counts as no keyboard.
    const auto devices = response.numbers.find("devices");
    if (response.code != 0 || devices == response.numbers.end() ||
        (devices->second & kKeyboardDevice) == 0) {
        throw ListenerFailure(kTypingFailure,
                              response.code == 1
                                  ? "typing was not allowed: the desktop's question was refused"
                                  : "the desktop portal gave no keyboard to type with");
    }
    keyboardSession_ = session;
    const auto token = response.texts.find("restore_token");
    // Where the portal sends a new token, it replaces the old one for the next time; otherwise the
    // caller keeps what it had.
    return token != response.texts.end() ? token->second : restoreToken;
}

// Needs the session from openKeyboard(). Unlike the calls made through request(), this has no
// separate answer: the method's own reply tells success or failure. Waiting for that reply each
// time also keeps the keys in the order they were pressed.
void DesktopPortal::notifyKey(const char* method, unsigned code, bool down) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int result = sd_bus_call_method(
        bus_, kPortal, kPortalPath, kRemoteDesktop, method, &error, nullptr, "oa{sv}iu",
        keyboardSession_.c_str(), 0, static_cast<int>(code), down ? kKeyPressed : kKeyReleased);
    if (result < 0) {
        const std::string text = error.message != nullptr ? error.message : describe(result);
        sd_bus_error_free(&error);
        throw ListenerFailure(kTypingFailure, "the desktop portal did not type: " + text);
    }
}

// Presses or releases by the symbol wanted, leaving it to the desktop to find the key. Each press
// needs its own release from the caller.
void DesktopPortal::pressKeysym(unsigned keysym, bool down) {
    notifyKey("NotifyKeyboardKeysym", keysym, down);
}

void DesktopPortal::pressKeycode(unsigned keycode, bool down) {
    notifyKey("NotifyKeyboardKeycode", keycode, down);
}

void DesktopPortal::tell(const std::string& message) {
    const int result =
        sd_bus_emit_signal(bus_, kListenersPath, kListeners, "Told", "s", message.c_str());
    if (result < 0) {
        fail(kDisplayUnavailable, "cannot tell the other listeners", result);
    }
    // Emitting may only put the signal in the connection's outgoing queue; the flush writes it out
    // before the caller goes on to wait or to end.
    sd_bus_flush(bus_);
}

// Covers only what has yet to be read from the socket. Events that request() or watchForEnd() has
// queued do not make it readable, so next() should be called until it returns none before polling.
int DesktopPortal::descriptor() const {
    return sd_bus_get_fd(bus_);
}

std::optional<DesktopPortal::Event> DesktopPortal::next() {
    // One round of processing may yield no event, for instance when a signal concerns another
    // program's session, so it goes on until an event is queued or the bus has nothing left.
    while (events_.empty()) {
        const int result = sd_bus_process(bus_, nullptr);
        if (result < 0) {
            // A broken connection is reported like the portal's own end, so the reader has a
            // single case to handle and no exception is thrown from here.
            events_.push_back({Event::Kind::Ended, {}, {}});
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

/*
 * Tells the keys of the user's own keyboards from those XTest injects, over XInput2. readDevices
 * sorts the slave keyboards into the two kinds, and the state questions, the device grabs and the
 * choice of raw events go by that list; handle turns events into RawKeys and rereads the list when
 * the hierarchy changes. start has to come first, and where it fails, opcode_ is -1, which makes
 * watch, grabKeyboards and handle do nothing. Xlib and xcb calls share one connection, so their
 * requests are numbered in one sequence.
 */
#include "X11PhysicalKeyboard.h"

#include <X11/Xlib-xcb.h>
#include <X11/extensions/XInput2.h>

#include <cstdlib>

namespace zelvar::listener {

bool X11PhysicalKeyboard::start(Display* display) {
    display_ = display;
    connection_ = XGetXCBConnection(display);
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error)) {
        opcode_ = -1;
        return false;
    }
    // 2.1: raw events are delivered to the root window even while a client grabs the keyboard.
    int major = 2;
    int minor = 1;
    // The call writes back the version the server supports: 2.0 would come back as major 2, minor
    // 0 and is turned down.
    if (XIQueryVersion(display_, &major, &minor) != Success || (major == 2 && minor < 1)) {
        opcode_ = -1;
        return false;
    }
    // Asked once here, so that no later question waits for the extension's number.
    xcb_get_extension_data(connection_, &xcb_input_id);
    // Set before readDevices, which selects events by it: at first the raw keys are left out for
    // all but XTest's devices.
    watching_ = false;
    readDevices();
    return true;
}

// Until readDevices runs again, no device is asked or newly grabbed, and new questions come back
// empty. grabbedDevices_ stays, so ungrabKeyboards can still release what was grabbed.
void X11PhysicalKeyboard::stop() {
    devices_.clear();
}

void X11PhysicalKeyboard::watch(bool on) {
    // Asked at every ß: only a change is worth a request.
    if (opcode_ < 0 || watching_ == on) {
        return;
    }
    watching_ = on;
    selectRawEvents();
}

void X11PhysicalKeyboard::selectRawEvents() {
    // Keyboards come and go: the device list is read again when the hierarchy changes.
    unsigned char all[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(all, XI_HierarchyChanged);
    if (watching_.value_or(false)) {
        XISetMask(all, XI_RawKeyPress);
        XISetMask(all, XI_RawKeyRelease);
    }
    // XTest's presses are selected whether or not watch is on, since injectedPress depends on
    // them.
    unsigned char injecting[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(injecting, XI_RawKeyPress);
    std::vector<XIEventMask> masks{{XIAllDevices, static_cast<int>(sizeof all), all}};
    for (const Device& device : devices_) {
        if (device.injecting) {
            masks.push_back({device.id, static_cast<int>(sizeof injecting), injecting});
        }
    }
    XISelectEvents(display_, DefaultRootWindow(display_), masks.data(),
                   static_cast<int>(masks.size()));
}

// True only for a press whose raw event has gone through handle and is still among the latest
// kept. The time is compared as well because the user may press the same key.
bool X11PhysicalKeyboard::injectedPress(KeyCode keycode, Time time) const {
    return std::any_of(
        injectedPresses_.begin(), injectedPresses_.end(),
        [&](const InjectedPress& press) { return press.keycode == keycode && press.time == time; });
}

// The keys come to `window` as XI_KeyPress and XI_KeyRelease, which handle decodes. XTest's
// devices are left out, so this does not hold back what is typed through them.
void X11PhysicalKeyboard::grabKeyboards(Window window) {
    if (opcode_ < 0) {
        return;
    }
    const std::uint32_t keys =
        XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    for (const Device& device : devices_) {
        if (device.injecting) {
            continue;
        }
        // Asynchronous: a key pressed on a keyboard frozen by a grab would be replayed at the
        // ungrab to that keyboard alone and reach no window. A keyboard that went away meanwhile
        // is simply not grabbed.
        xcb_discard_reply(connection_,
                          xcb_input_xi_grab_device(connection_, static_cast<xcb_window_t>(window),
                                                   XCB_CURRENT_TIME, XCB_NONE,
                                                   static_cast<xcb_input_device_id_t>(device.id),
                                                   XCB_INPUT_GRAB_MODE_22_ASYNC,
                                                   XCB_INPUT_GRAB_MODE_22_ASYNC, 0, 1, &keys)
                              .sequence);
        grabbedDevices_.push_back(device.id);
    }
}

// Gives the number of the last ungrab request, by which a caller can tell earlier events from
// later ones, or 0 when nothing was grabbed. It waits for no reply.
unsigned X11PhysicalKeyboard::ungrabKeyboards() {
    unsigned sequence = 0;
    for (const int id : grabbedDevices_) {
        sequence = xcb_input_xi_ungrab_device(connection_, XCB_CURRENT_TIME,
                                              static_cast<xcb_input_device_id_t>(id))
                       .sequence;
    }
    grabbedDevices_.clear();
    return sequence;
}

void X11PhysicalKeyboard::readDevices() {
    devices_.clear();
    const Atom xtestDevice = XInternAtom(display_, "XTEST Device", False);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    for (int index = 0; index < count; ++index) {
        // Master keyboards merge the keys of their slaves, which would mix the user's keys with
        // XTest's.
        if (devices[index].use != XISlaveKeyboard) {
            continue;
        }
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The server marks its XTest devices with this property; a device without it gives type
        // None and counts as the user's.
        const bool injecting =
            XIGetProperty(display_, devices[index].deviceid, xtestDevice, 0, 1, False,
                          AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
            type != None && items > 0 && data != nullptr && data[0] != 0;
        if (data != nullptr) {
            XFree(data);
        }
        devices_.push_back({devices[index].deviceid, injecting});
    }
    XIFreeDeviceInfo(devices);
    // Device ids may have changed, and the masks name XTest's devices by id.
    selectRawEvents();
}

std::optional<int> X11PhysicalKeyboard::userKeyboard() const {
    const auto user = std::find_if(devices_.begin(), devices_.end(),
                                   [](const Device& device) { return !device.injecting; });
    return user != devices_.end() ? std::optional<int>(user->id) : std::nullopt;
}

X11PhysicalKeyboard::Keys X11PhysicalKeyboard::held(bool alsoInjected) {
    return answer(ask(alsoInjected));
}

X11PhysicalKeyboard::Keys X11PhysicalKeyboard::heldByXTest() {
    return answer(askDevices(false, true));
}

X11PhysicalKeyboard::Question X11PhysicalKeyboard::ask(bool alsoInjected) {
    return askDevices(true, alsoInjected);
}

X11PhysicalKeyboard::Question X11PhysicalKeyboard::askDevices(bool users, bool injectors) {
    Question question;
    for (const Device& device : devices_) {
        // With (false, true), as heldByXTest asks, only injecting devices are questioned;
        // ask(false) questions only the user's.
        if (device.injecting ? injectors : users) {
            question.push_back(
                xcb_input_query_device_state(connection_, static_cast<std::uint8_t>(device.id)));
        }
    }
    return question;
}

// Sets a bit for a key held on at least one of the asked devices. xcb hands out a reply once, so a
// Question can be answered only once.
X11PhysicalKeyboard::Keys X11PhysicalKeyboard::answer(const Question& question) {
    Keys keys;
    for (const xcb_input_query_device_state_cookie_t asked : question) {
        xcb_input_query_device_state_reply_t* reply =
            xcb_input_query_device_state_reply(connection_, asked, nullptr);
        if (reply == nullptr) {
            continue;  // the device went away meanwhile
        }
        // Each class of the device's state starts with its kind and its length in bytes.
        const auto* entry = reinterpret_cast<const std::uint8_t*>(reply + 1);
        // The length counts units of four bytes: 9 units make 36 bytes, one key class with its 32
        // bytes of key bits.
        const std::uint8_t* end = entry + static_cast<std::size_t>(reply->length) * 4;
        for (int index = 0; index < reply->num_classes && entry + 2 <= end; ++index) {
            const auto* state = reinterpret_cast<const xcb_input_input_state_t*>(entry);
            if (state->len == 0) {
                break;
            }
            if (state->class_id == XCB_INPUT_INPUT_CLASS_KEY &&
                entry + sizeof(xcb_input_key_state_t) <= end) {
                const auto* keyState = reinterpret_cast<const xcb_input_key_state_t*>(entry);
                for (int keycode = 0; keycode < 256; ++keycode) {
                    // Keycode 38, for example, is bit 6 of byte 4.
                    if ((keyState->keys[keycode / 8] & (1 << (keycode % 8))) != 0) {
                        keys.set(static_cast<std::size_t>(keycode));
                    }
                }
            }
            entry += state->len;
        }
        std::free(reply);
    }
    return keys;
}

// Gives a key for key events alone; nullopt also follows a hierarchy change, which is dealt with
// here.
std::optional<X11PhysicalKeyboard::RawKey> X11PhysicalKeyboard::handle(XEvent& event) {
    if (opcode_ < 0 || event.type != GenericEvent || event.xcookie.extension != opcode_) {
        return std::nullopt;
    }
    // Data the caller fetched already is used as it is and left for the caller to free; only what
    // is fetched here is freed below.
    const bool hadData = event.xcookie.data != nullptr;
    if (!hadData && !XGetEventData(display_, &event.xcookie)) {
        return std::nullopt;
    }
    std::optional<RawKey> key;
    if (event.xcookie.evtype == XI_HierarchyChanged) {
        readDevices();
    } else if (event.xcookie.evtype == XI_KeyPress || event.xcookie.evtype == XI_KeyRelease) {
        const auto* device = static_cast<const XIDeviceEvent*>(event.xcookie.data);
        // The group goes into bits 13 and 14, as in a core event's state: Shift (1) in group 1
        // gives 1 | 8192 = 8193.
        key = RawKey{static_cast<KeyCode>(device->detail), event.xcookie.evtype == XI_KeyPress,
                     false, true,
                     static_cast<unsigned>(device->mods.effective) |
                         (static_cast<unsigned>(device->group.effective & 3) << 13)};
    } else if (event.xcookie.evtype == XI_RawKeyPress || event.xcookie.evtype == XI_RawKeyRelease) {
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        // sourceid is the slave the key came from; deviceid can be the master.
        const bool injected = std::any_of(
            devices_.begin(), devices_.end(),
            [&](const Device& device) { return device.injecting && device.id == raw->sourceid; });
        key = RawKey{static_cast<KeyCode>(raw->detail), event.xcookie.evtype == XI_RawKeyPress,
                     injected};
        if (injected && key->pressed) {
            if (injectedPresses_.size() == kInjectedPressesKept) {
                injectedPresses_.erase(injectedPresses_.begin());
            }
            injectedPresses_.push_back({key->keycode, raw->time});
        }
    }
    if (!hadData) {
        XFreeEventData(display_, &event.xcookie);
    }
    return key;
}

}  // namespace zelvar::listener

#include "X11PhysicalKeyboard.h"

#include <X11/extensions/XInput2.h>

#include <algorithm>

namespace zelvar::listener {

bool X11PhysicalKeyboard::start(Display* display) {
    display_ = display;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error)) {
        opcode_ = -1;
        return false;
    }
    // 2.1: raw events are delivered to the root window even while a client grabs the keyboard.
    int major = 2;
    int minor = 1;
    if (XIQueryVersion(display_, &major, &minor) != Success || (major == 2 && minor < 1)) {
        opcode_ = -1;
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    readDevices();
    return true;
}

void X11PhysicalKeyboard::readDevices() {
    injectingDevices_.clear();
    const Atom xtestDevice = XInternAtom(display_, "XTEST Device", False);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    for (int index = 0; index < count; ++index) {
        if (devices[index].use != XISlaveKeyboard) {
            continue;
        }
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool isXTest =
            XIGetProperty(display_, devices[index].deviceid, xtestDevice, 0, 1, False,
                          AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
            type != None && items > 0 && data != nullptr && data[0] != 0;
        if (data != nullptr) {
            XFree(data);
        }
        if (isXTest) {
            injectingDevices_.push_back(devices[index].deviceid);
        }
    }
    XIFreeDeviceInfo(devices);
}

std::optional<X11PhysicalKeyboard::RawKey> X11PhysicalKeyboard::handle(XEvent& event) {
    if (opcode_ < 0 || event.type != GenericEvent || event.xcookie.extension != opcode_) {
        return std::nullopt;
    }
    const bool hadData = event.xcookie.data != nullptr;
    if (!hadData && !XGetEventData(display_, &event.xcookie)) {
        return std::nullopt;
    }
    std::optional<RawKey> key;
    if (event.xcookie.evtype == XI_HierarchyChanged) {
        readDevices();
    } else if (event.xcookie.evtype == XI_RawKeyPress || event.xcookie.evtype == XI_RawKeyRelease) {
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        const bool pressed = event.xcookie.evtype == XI_RawKeyPress;
        const bool physical = std::find(injectingDevices_.begin(), injectingDevices_.end(),
                                        raw->sourceid) == injectingDevices_.end();
        const auto keycode = static_cast<KeyCode>(raw->detail);
        if (physical) {
            held_.set(keycode, pressed);
        }
        key = RawKey{keycode, pressed, physical};
    }
    if (!hadData) {
        XFreeEventData(display_, &event.xcookie);
    }
    return key;
}

std::vector<X11PhysicalKeyboard::RawKey> X11PhysicalKeyboard::catchUp() {
    std::vector<RawKey> keys;
    if (opcode_ < 0) {
        return keys;
    }
    XSync(display_, False);
    XEvent event;
    const auto isOurs = [](Display*, XEvent* candidate, XPointer opcode) -> Bool {
        return candidate->type == GenericEvent &&
               candidate->xcookie.extension == *reinterpret_cast<int*>(opcode);
    };
    while (XCheckIfEvent(display_, &event, isOurs, reinterpret_cast<XPointer>(&opcode_))) {
        if (const auto key = handle(event)) {
            keys.push_back(*key);
        }
    }
    return keys;
}

}  // namespace zelvar::listener

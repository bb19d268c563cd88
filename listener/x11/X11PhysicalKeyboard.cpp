#include "X11PhysicalKeyboard.h"

#include <X11/extensions/XInput2.h>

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
    watch(false);
    openDevices();
    return true;
}

void X11PhysicalKeyboard::stop() {
    if (display_ != nullptr) {
        closeDevices();
    }
}

void X11PhysicalKeyboard::watch(bool on) {
    if (opcode_ < 0) {
        return;
    }
    // Keyboards come and go: the device list is read again when the hierarchy changes.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_HierarchyChanged);
    if (on) {
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
    }
    XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
}

void X11PhysicalKeyboard::openDevices() {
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
        const bool injecting =
            XIGetProperty(display_, devices[index].deviceid, xtestDevice, 0, 1, False,
                          AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
            type != None && items > 0 && data != nullptr && data[0] != 0;
        if (data != nullptr) {
            XFree(data);
        }
        if (XDevice* device = XOpenDevice(display_, static_cast<XID>(devices[index].deviceid))) {
            devices_.push_back({device, injecting});
        }
    }
    XIFreeDeviceInfo(devices);
}

void X11PhysicalKeyboard::closeDevices() {
    for (const Device& device : devices_) {
        XCloseDevice(display_, device.device);
    }
    devices_.clear();
}

X11PhysicalKeyboard::Keys X11PhysicalKeyboard::held(bool alsoInjected) {
    Keys keys;
    for (const Device& device : devices_) {
        if (device.injecting && !alsoInjected) {
            continue;
        }
        XDeviceState* state = XQueryDeviceState(display_, device.device);
        if (state == nullptr) {
            continue;
        }
        const auto* entry = reinterpret_cast<const unsigned char*>(state->data);
        for (int index = 0; index < state->num_classes; ++index) {
            const auto* inputClass = reinterpret_cast<const XInputClass*>(entry);
            if (inputClass->c_class == KeyClass) {
                const auto* keyState = reinterpret_cast<const XKeyState*>(entry);
                for (int keycode = 0; keycode < 256; ++keycode) {
                    if ((keyState->keys[keycode / 8] & (1 << (keycode % 8))) != 0) {
                        keys.set(static_cast<std::size_t>(keycode));
                    }
                }
            }
            entry += inputClass->length;
        }
        XFreeDeviceState(state);
    }
    return keys;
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
        closeDevices();
        openDevices();
    } else if (event.xcookie.evtype == XI_RawKeyPress || event.xcookie.evtype == XI_RawKeyRelease) {
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        const bool injected =
            std::any_of(devices_.begin(), devices_.end(), [&](const Device& device) {
                return device.injecting &&
                       static_cast<int>(device.device->device_id) == raw->sourceid;
            });
        key = RawKey{static_cast<KeyCode>(raw->detail), event.xcookie.evtype == XI_RawKeyPress,
                     injected};
    }
    if (!hadData) {
        XFreeEventData(display_, &event.xcookie);
    }
    return key;
}

}  // namespace zelvar::listener

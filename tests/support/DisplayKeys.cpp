/*
 * Asks an X server about its keyboards on a connection opened for that one question and closed
 * before the answer is returned, so nothing is shared between calls. Held keys come from the core
 * keymap, the XKB state or the XTest device's own state, and grabs are recognised by a keyboard
 * that floats.
 */
#include "DisplayKeys.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>

#include "OpenDisplay.h"

namespace zelvar::testing {

// Two sources count, since either can show a modifier alone: the keymap has the physical keys, and
// base_mods has the modifiers the server considers held, without latched or locked ones.
bool anyModifierDown(const std::string& displayName) {
    Display* display = openTestDisplay(displayName.c_str());
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XModifierKeymap* map = XGetModifierMapping(display);
    bool down = false;
    // Lock (Caps Lock) and the Num Lock modifier are states, not held keys: only the others.
    for (const int modifier : {ShiftMapIndex, ControlMapIndex, Mod1MapIndex, Mod4MapIndex}) {
        for (int index = 0; index < map->max_keypermod; ++index) {
            // The map is one flat array with max_keypermod slots for each modifier, and 0 marks an
            // unused slot. In the keymap, keycode 37 is bit 5 of byte 4.
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + index];
            down = down || (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0);
        }
    }
    XFreeModifiermap(map);
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    down = down || (state.base_mods & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask)) != 0;
    XCloseDisplay(display);
    return down;
}

// Reads the XTest keyboard's own state, because the core keymap does not tell which device holds a
// key.
std::vector<KeyCode> keysHeldByXTest(const std::string& displayName) {
    Display* display = openTestDisplay(displayName.c_str());
    std::vector<KeyCode> held;
    int count = 0;
    XDeviceInfo* devices = XListInputDevices(display, &count);
    for (int index = 0; index < count; ++index) {
        if (std::string(devices[index].name) != "Virtual core XTEST keyboard") {
            continue;
        }
        XDevice* device = XOpenDevice(display, devices[index].id);
        XDeviceState* state = device != nullptr ? XQueryDeviceState(display, device) : nullptr;
        const auto* entry = state != nullptr ? reinterpret_cast<const char*>(state->data) : nullptr;
        for (int kind = 0; state != nullptr && kind < state->num_classes; ++kind) {
            const auto* inputClass = reinterpret_cast<const XInputClass*>(entry);
            if (inputClass->c_class == KeyClass) {
                const auto* keys = reinterpret_cast<const XKeyState*>(entry);
                for (int keycode = 0; keycode < 256; ++keycode) {
                    if ((keys->keys[keycode / 8] & (1 << (keycode % 8))) != 0) {
                        held.push_back(static_cast<KeyCode>(keycode));
                    }
                }
            }
            // The classes lie packed one after another with differing sizes, so each one's length
            // leads to the next.
            entry += inputClass->length;
        }
        if (state != nullptr) {
            XFreeDeviceState(state);
        }
        if (device != nullptr) {
            XCloseDevice(display, device);
        }
    }
    XFreeDeviceList(devices);
    XCloseDisplay(display);
    return held;
}

bool keyboardsAttached(const std::string& displayName) {
    Display* display = openTestDisplay(displayName.c_str());
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    // A floating device without a key class, such as a pointer, does not count.
    const bool attached = std::none_of(devices, devices + count, [](const XIDeviceInfo& device) {
        return device.use == XIFloatingSlave &&
               std::any_of(device.classes, device.classes + device.num_classes,
                           [](const XIAnyClassInfo* info) { return info->type == XIKeyClass; });
    });
    XIFreeDeviceInfo(devices);
    XCloseDisplay(display);
    return attached;
}

}  // namespace zelvar::testing

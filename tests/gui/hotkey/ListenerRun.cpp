#include "ListenerRun.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>

#include "ChildProgram.h"
#include "ReceiverWindow.h"
#include "XClientWatch.h"
#include "XTestHands.h"

namespace zelvar::testing {

using namespace std::chrono_literals;

ListenerRunResult pressUnderListener(const std::string& hotkey,
                                     const std::vector<std::string>& keys,
                                     const std::filesystem::path& folder) {
    ListenerRunResult result;
    ReceiverWindow receiver;
    pid_t pid = 0;
    {
        ChildProgram listener(listenerProgram(), {hotkey}, folder);
        pid = listener.pid();
        if (!listener.waitForOutput("Listening for hotkey", 1, 10s)) {
            result.report = "the listener did not start: " + listener.output() + listener.errors();
            return result;  // ended, and its connection gone, as it never listened
        }
        receiver.focus();
        receiver.clear();
        std::vector<KeySym> keysyms;
        for (const std::string& name : keys) {
            keysyms.push_back(XStringToKeysym(name.c_str()));
        }
        XTestHands hands;
        hands.pressTogether(keysyms);
        receiver.waitForKeysym(XK_ssharp, 1, 3s);
        // The modifiers, and keys replayed to the application, reach it as they should.
        for (const auto& press : receiver.collectFor(300ms)) {
            if (press.keysym == XK_ssharp) {
                ++result.sharpS;
            } else if (press.keysym == XK_VoidSymbol) {
                continue;  // the keystroke that keeps Alt's release from opening a menu
            } else if (press.keysym == keysyms.back()) {
                ++result.lastKey;
            } else if (std::find(keysyms.begin(), keysyms.end(), press.keysym) == keysyms.end()) {
                ++result.strangers;
            }
        }
        result.report = listener.output() + listener.errors();
    }
    // The listener was ended above; its grabs go with its connection.
    waitUntilXClientGone(pid, 5s);
    return result;
}

}  // namespace zelvar::testing

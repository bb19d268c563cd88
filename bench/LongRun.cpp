// Many presses of ctrl + alt + s at a steady pace into a window of its own, each followed by a
// look at what arrived: prints one line of counts.
//
//   long_run <presses> <pace in ms>
//   sent 10000 sharp_s 10000 lost 0 doubled 0 other 0
//
// A press is lost when no ß arrives for it, doubled when more than one does; "other" counts the
// keys that a listener should have kept from the window (the hotkey's own s, or anything else
// but the modifiers and the key that does nothing (VoidSymbol) that keeps Alt's release from
// opening a menu).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

struct Counts {
    int sharpS = 0;
    int other = 0;
};

// Reads what reaches `window` until `until`, or until the first ß when `stopAtSharpS`.
void collect(Display* display, Clock::time_point until, bool stopAtSharpS, Counts& counts) {
    while (Clock::now() < until) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
                continue;
            }
            if (event.type != KeyPress) {
                continue;
            }
            char text[8];
            KeySym keysym = NoSymbol;
            XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
            if (keysym == XK_ssharp) {
                ++counts.sharpS;
                if (stopAtSharpS) {
                    return;
                }
            } else if (keysym != XK_VoidSymbol && keysym != XK_Control_L && keysym != XK_Alt_L &&
                       keysym != XK_Meta_L) {
                ++counts.other;
            }
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        poll(&descriptor, 1, static_cast<int>(left > 0 ? left : 0));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: long_run <presses> <pace in ms>\n");
        return 1;
    }
    const int presses = std::atoi(argv[1]);
    const auto pace = std::chrono::milliseconds(std::atoi(argv[2]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "long_run: no display\n");
        return 1;
    }
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    const KeyCode s = XKeysymToKeycode(display, XK_s);
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 200, 100,
                                              0, 0, WhitePixel(display, screen));
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapRaised(display, window);
    XEvent mapped;
    do {
        XWindowEvent(display, window, StructureNotifyMask, &mapped);
    } while (mapped.type != MapNotify);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);

    Counts total;
    int lost = 0;
    int doubled = 0;
    for (int press = 0; press < presses; ++press) {
        const auto started = Clock::now();
        XTestFakeKeyEvent(display, control, True, CurrentTime);
        XTestFakeKeyEvent(display, alt, True, CurrentTime);
        XTestFakeKeyEvent(display, s, True, CurrentTime);
        XTestFakeKeyEvent(display, s, False, CurrentTime);
        XTestFakeKeyEvent(display, alt, False, CurrentTime);
        XTestFakeKeyEvent(display, control, False, CurrentTime);
        XFlush(display);
        Counts thisPress;
        collect(display, started + std::chrono::milliseconds(1000), true, thisPress);
        // The rest of the pace: a second ß or a stray key shows up here.
        collect(display, Clock::now() + pace, false, thisPress);
        lost += thisPress.sharpS == 0 ? 1 : 0;
        doubled += thisPress.sharpS > 1 ? 1 : 0;
        total.sharpS += thisPress.sharpS;
        total.other += thisPress.other;
    }
    std::printf("sent %d sharp_s %d lost %d doubled %d other %d\n", presses, total.sharpS, lost,
                doubled, total.other);
    XCloseDisplay(display);
    return 0;
}

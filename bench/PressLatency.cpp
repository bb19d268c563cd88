// Press-to-character latency on an X display: a window of its own holds the focus; for each
// round the hotkey's other keys go down, then the clock starts as XTest taps the last key, and
// stops when the expected character reaches the window. Prints one latency per line, in
// microseconds.
//
//   press_latency <rounds> <expected keysym> <keysym>...   e.g. 500 ssharp Control_L Alt_L s
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Waits for a key press of `expected` in `window`; false after `timeout`.
bool waitForKeysym(Display* display, KeySym expected, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
            } else if (event.type == KeyPress) {
                char text[8];
                KeySym keysym = NoSymbol;
                XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
                if (keysym == expected) {
                    return true;
                }
            }
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, 1);
    }
    return false;
}

void settle(Display* display) {
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: press_latency <rounds> <expected keysym> <keysym>...\n");
        return 1;
    }
    const int rounds = std::atoi(argv[1]);
    const KeySym expected = XStringToKeysym(argv[2]);
    std::vector<KeyCode> keys;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "press_latency: no display\n");
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        keys.push_back(XKeysymToKeycode(display, XStringToKeysym(argv[i])));
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 200, 100,
                                              0, 0, WhitePixel(display, screen));
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapRaised(display, window);
    XEvent mapped;
    do {
        XWindowEvent(display, window, StructureNotifyMask, &mapped);
    } while (mapped.type != MapNotify);

    int lost = 0;
    for (int round = 0; round < rounds; ++round) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
            XTestFakeKeyEvent(display, keys[i], True, CurrentTime);
        }
        settle(display);
        // A quick tap of the last key, as a person's: a program that grabs the key has it to
        // itself until it comes up again.
        const auto start = Clock::now();
        XTestFakeKeyEvent(display, keys.back(), True, CurrentTime);
        XTestFakeKeyEvent(display, keys.back(), False, CurrentTime);
        XFlush(display);
        const bool arrived = waitForKeysym(display, expected, std::chrono::milliseconds(2000));
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        for (auto key = keys.rbegin() + 1; key != keys.rend(); ++key) {
            XTestFakeKeyEvent(display, *key, False, CurrentTime);
        }
        settle(display);
        if (arrived) {
            std::printf("%lld\n", static_cast<long long>(elapsed));
        } else {
            ++lost;
        }
        // Steady pace, and time for a listener to finish with the press.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fflush(stdout);
    if (lost > 0) {
        std::fprintf(stderr, "press_latency: %d of %d presses gave nothing\n", lost, rounds);
    }
    XCloseDisplay(display);
    return 0;
}

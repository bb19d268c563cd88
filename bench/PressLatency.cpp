// Press-to-character latency on an X display, a hotkey's against a plain key's in the same run:
// the two alternate, so that both see the same load. For each hotkey press the hotkey's other
// keys go down, then the clock starts as XTest taps the last key, and stops when the expected
// character reaches the receiver; a plain key is one tap. Right after the hotkey's keys are up,
// the plain key is tapped once more and timed: the key a typist types next. Prints one line per
// press, "floor <µs>", "hotkey <µs>" or "after <µs>".
//
//   press_latency <pairs> [--display-keyboard] <plain keysym> <expected keysym>
//                 <hotkey keysym>... [-- <receiver>...]
//   e.g. press_latency 500 a ssharp Control_L Alt_L s
//
// With --display-keyboard the keys go down on the display's own keyboard device (Xvfb's), as a
// person's do, rather than on XTest's: a listener that tells the keyboards apart sees them as
// the user's, and its costs for a user's keyboard are measured.
//
// The receiver is a window of the tool's own, which reads the characters from its key events;
// or, after "--", a program that opens a window titled "receiver", prints "ready" and then
// "char XXXX" (hexadecimal) for each character it gets (the Windows test receiver under Wine).
// Expected characters are Latin-1 there.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "WindowTitled.h"
#include "XTestHands.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using zelvar::testing::XTestHands;

// Where the characters arrive.
class Receiver {
public:
    virtual ~Receiver() = default;
    virtual void focus() = 0;
    // Waits for `expected`; false after `timeout`.
    virtual bool waitFor(KeySym expected, milliseconds timeout) = 0;
    // Drops whatever else has arrived.
    virtual void settle() = 0;
};

void drainEvents(Display* display) {
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        }
    }
}

class OwnWindow : public Receiver {
public:
    explicit OwnWindow(Display* display) : display_(display) {
        const int screen = DefaultScreen(display);
        window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 200, 100, 0, 0,
                                      WhitePixel(display, screen));
        XSelectInput(display, window_, KeyPressMask | StructureNotifyMask);
        XMapRaised(display, window_);
        XEvent mapped;
        do {
            XWindowEvent(display, window_, StructureNotifyMask, &mapped);
        } while (mapped.type != MapNotify);
    }

    void focus() override { XSetInputFocus(display_, window_, RevertToParent, CurrentTime); }

    bool waitFor(KeySym expected, milliseconds timeout) override {
        const auto until = Clock::now() + timeout;
        while (Clock::now() < until) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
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
            pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
            poll(&descriptor, 1, 1);
        }
        return false;
    }

    void settle() override { drainEvents(display_); }

private:
    Display* display_;
    Window window_ = 0;
};

// A program that reports each character it gets as a line on its standard output.
class ReportingProgram : public Receiver {
public:
    ReportingProgram(Display* display, char** command) : display_(display) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            std::perror("press_latency: pipe");
            std::exit(1);
        }
        child_ = fork();
        if (child_ == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            execvp(command[0], command);
            _exit(127);
        }
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
        if (!readLineContaining("ready", milliseconds(60000))) {
            std::fprintf(stderr, "press_latency: the receiver did not start\n");
            std::exit(1);
        }
        for (int attempt = 0; attempt < 200 && window_ == 0; ++attempt) {
            window_ =
                zelvar::testing::findWindowTitled(display, DefaultRootWindow(display), "receiver");
            std::this_thread::sleep_for(milliseconds(50));
        }
        if (window_ == 0) {
            std::fprintf(stderr, "press_latency: no window titled \"receiver\"\n");
            std::exit(1);
        }
        XRaiseWindow(display, window_);
        focus();
        XSync(display, False);
        std::this_thread::sleep_for(milliseconds(300));
    }

    ~ReportingProgram() override {
        kill(child_, SIGTERM);
        waitpid(child_, nullptr, 0);
        close(output_);
    }

    void focus() override { XSetInputFocus(display_, window_, RevertToParent, CurrentTime); }

    bool waitFor(KeySym expected, milliseconds timeout) override {
        char line[16];
        std::snprintf(line, sizeof line, "char %04lX", static_cast<unsigned long>(expected));
        return readLineContaining(line, timeout);
    }

    void settle() override {
        drainEvents(display_);
        std::this_thread::sleep_for(milliseconds(2));
        pending_.clear();
        char buffer[4096];
        pollfd descriptor{output_, POLLIN, 0};
        while (poll(&descriptor, 1, 0) > 0 && read(output_, buffer, sizeof buffer) > 0) {
        }
    }

private:
    bool readLineContaining(const char* text, milliseconds timeout) {
        const auto until = Clock::now() + timeout;
        while (true) {
            std::size_t end;
            while ((end = pending_.find('\n')) != std::string::npos) {
                const std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                if (line.find(text) != std::string::npos) {
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd descriptor{output_, POLLIN, 0};
            if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char buffer[4096];
            const ssize_t got = read(output_, buffer, sizeof buffer);
            if (got <= 0) {
                return false;
            }
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    Display* display_;
    pid_t child_ = -1;
    int output_ = -1;
    Window window_ = 0;
    std::string pending_;
};

long long microsecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

struct PressTimes {
    std::optional<long long> character;  // the tap of the last key to its character
    std::optional<long long> after;      // the plain key tapped right after the keys are up
};

// One press: the held keys down, a quick tap of the last key timed to the character's arrival,
// the held keys up; then, when `after` is given, a tap of that key timed to its character. A tap
// as a person's: a program that grabs the key has it to itself until it comes up again.
PressTimes timePress(XTestHands& hands, Receiver& receiver, const std::vector<KeyCode>& pressed,
                     KeySym expected,
                     std::optional<std::pair<KeyCode, KeySym>> after = std::nullopt) {
    PressTimes times;
    receiver.focus();
    for (std::size_t i = 0; i + 1 < pressed.size(); ++i) {
        hands.sendKey(pressed[i], true);
    }
    hands.sync();
    receiver.settle();
    const auto start = Clock::now();
    hands.sendKey(pressed.back(), true);
    hands.sendKey(pressed.back(), false);
    hands.flush();
    if (receiver.waitFor(expected, milliseconds(2000))) {
        times.character = microsecondsSince(start);
    }
    for (auto key = pressed.rbegin() + 1; key != pressed.rend(); ++key) {
        hands.sendKey(*key, false);
    }
    if (after && times.character) {
        const auto next = Clock::now();
        hands.sendKey(after->first, true);
        hands.sendKey(after->first, false);
        hands.flush();
        if (receiver.waitFor(after->second, milliseconds(2000))) {
            times.after = microsecondsSince(next);
        }
    }
    receiver.settle();
    // Steady pace, and time for a listener to finish with the press.
    std::this_thread::sleep_for(milliseconds(5));
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    // The option may stand anywhere before the receiver's command.
    bool displayKeyboard = false;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--display-keyboard") == 0) {
            displayKeyboard = true;
            std::copy(argv + i + 1, argv + argc + 1, argv + i);
            --argc;
            break;
        }
    }
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: press_latency <pairs> <plain keysym> <expected keysym> "
                     "<hotkey keysym>... [-- <receiver>...]\n");
        return 1;
    }
    const int pairs = std::atoi(argv[1]);
    const KeySym plain = XStringToKeysym(argv[2]);
    const KeySym expected = XStringToKeysym(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "press_latency: no display\n");
        return 1;
    }
    std::vector<KeyCode> hotkey;
    char** receiverCommand = nullptr;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            receiverCommand = argv + i + 1;
            break;
        }
        hotkey.push_back(XKeysymToKeycode(display, XStringToKeysym(argv[i])));
    }
    const std::vector<KeyCode> plainKey{XKeysymToKeycode(display, plain)};

    std::unique_ptr<Receiver> receiver;
    if (receiverCommand != nullptr && receiverCommand[0] != nullptr) {
        receiver = std::make_unique<ReportingProgram>(display, receiverCommand);
    } else {
        receiver = std::make_unique<OwnWindow>(display);
    }

    XTestHands hands(nullptr,
                     displayKeyboard ? XTestHands::Keyboard::Display : XTestHands::Keyboard::XTest);
    int lostFloor = 0;
    int lostHotkey = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        if (const auto floor = timePress(hands, *receiver, plainKey, plain).character) {
            std::printf("floor %lld\n", *floor);
        } else {
            ++lostFloor;
        }
        const PressTimes press =
            timePress(hands, *receiver, hotkey, expected, std::pair{plainKey.front(), plain});
        if (press.character) {
            std::printf("hotkey %lld\n", *press.character);
        } else {
            ++lostHotkey;
        }
        if (press.after) {
            std::printf("after %lld\n", *press.after);
        }
    }
    std::fflush(stdout);
    if (lostFloor > 0 || lostHotkey > 0) {
        std::fprintf(
            stderr, "press_latency: %d of %d hotkey presses and %d of %d plain keys gave nothing\n",
            lostHotkey, pairs, lostFloor, pairs);
    }
    receiver.reset();
    XCloseDisplay(display);
    return 0;
}

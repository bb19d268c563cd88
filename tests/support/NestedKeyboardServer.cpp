/*
 * Starts Xephyr as a child process with its window on the outer display, and drives it from there.
 * The constructor's steps depend on each other: the child's pipe yields the display number, the
 * window must be viewable before it can take the focus, and the focus comes last. Layout, group
 * and key queries reach the nested server by its display name, while focusing goes through the
 * outer connection.
 */
#include "NestedKeyboardServer.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "DisplayKeys.h"
#include "OpenDisplay.h"
#include "WindowTitled.h"

namespace zelvar::testing {
namespace {

constexpr const char* kTitle = "zelvar nested keyboard";

// Reads the display number that the server writes once it accepts connections.
std::string readDisplayNumber(int descriptor) {
    // Gathers the pieces of several reads, as the number and its newline may come apart: "1" then
    // "2\n" gives "12". End of file, a read error or ten seconds without a newline gives "", which
    // the constructor takes as a failed start.
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        pollfd ready{descriptor, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char buffer[16];
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(count));
        if (number.find('\n') != std::string::npos) {
            return number.substr(0, number.find('\n'));
        }
    }
    return "";
}

}  // namespace

NestedKeyboardServer::NestedKeyboardServer() : outer_(openTestDisplay()) {
    if (outer_ == nullptr) {
        throw std::runtime_error("NestedKeyboardServer: no outer X display");
    }
    XAutoRepeatOff(outer_);
    // Waits until the outer server has handled the request, so that auto-repeat is off before
    // Xephyr starts.
    XSync(outer_, False);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("NestedKeyboardServer: no pipe");
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(pipeEnds[0]);
        const std::string descriptor = std::to_string(pipeEnds[1]);
        // The server picks a free display number itself and writes it to the inherited descriptor.
        // With -noreset it keeps its state when its last client leaves, so a layout outlasts the
        // setxkbmap run that set it.
        execlp("Xephyr", "Xephyr", "-displayfd", descriptor.c_str(), "-ac", "-noreset", "-nolisten",
               "tcp", "-no-host-grab", "-screen", "640x480", "-title", kTitle,
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a child that dies early ends the read at once instead of
    // at the deadline.
    close(pipeEnds[1]);
    const std::string number = readDisplayNumber(pipeEnds[0]);
    close(pipeEnds[0]);
    if (number.empty()) {
        throw std::runtime_error("NestedKeyboardServer: Xephyr did not start");
    }
    name_ = ":" + number;

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (window_ == 0 && std::chrono::steady_clock::now() < until) {
        window_ = findWindowTitled(outer_, DefaultRootWindow(outer_), kTitle);
        XWindowAttributes attributes{};
        // A window that is not yet viewable counts as not found, because XSetInputFocus on one is
        // a BadMatch error.
        if (window_ != 0 && (!XGetWindowAttributes(outer_, window_, &attributes) ||
                             attributes.map_state != IsViewable)) {
            window_ = 0;
        }
        if (window_ == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (window_ == 0) {
        throw std::runtime_error("NestedKeyboardServer: Xephyr's window did not appear");
    }
    focus();
}

NestedKeyboardServer::~NestedKeyboardServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    XAutoRepeatOn(outer_);
    XCloseDisplay(outer_);
}

void NestedKeyboardServer::focus() {
    XRaiseWindow(outer_, window_);
    XSetInputFocus(outer_, window_, RevertToParent, CurrentTime);
    XSync(outer_, False);
}

bool NestedKeyboardServer::setLayout(const std::string& layout) {
    const std::string command = "setxkbmap -display " + name_ + " -layout " + layout;
    return std::system(command.c_str()) == 0;
}

void NestedKeyboardServer::lockGroup(unsigned group) {
    Display* nested = openTestDisplay(name());
    XkbLockGroup(nested, XkbUseCoreKbd, group);
    XSync(nested, False);
    XCloseDisplay(nested);
}

bool NestedKeyboardServer::anyModifierDown() {
    // Qualified, because the member of the same name hides the free function here.
    return zelvar::testing::anyModifierDown(name());
}

std::vector<KeyCode> NestedKeyboardServer::keysHeldByXTest() {
    return zelvar::testing::keysHeldByXTest(name());
}

}  // namespace zelvar::testing

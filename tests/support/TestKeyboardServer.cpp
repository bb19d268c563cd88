/*
 * Starts an Xvfb of its own as a child process and learns from a pipe which display number it
 * took. The methods reach the server by that display name over short-lived connections or by
 * running a program. The -noreset option keeps the layout and group they set when the last client
 * disconnects.
 */
#include "TestKeyboardServer.h"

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

namespace zelvar::testing {
namespace {

// Reads the display number that the server writes once it accepts connections.
std::string readDisplayNumber(int descriptor) {
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The number may arrive in pieces: "1" and then "2\n" give "12". Polling in steps of 100 ms
    // lets the deadline be checked while nothing comes.
    while (std::chrono::steady_clock::now() < until) {
        pollfd ready{descriptor, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char buffer[16];
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        // Zero means that the last write end has closed, as when Xvfb could not be started, so
        // there is no need to wait out the deadline.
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

TestKeyboardServer::TestKeyboardServer() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("TestKeyboardServer: no pipe");
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(pipeEnds[0]);
        // The child keeps its write end open across exec, and Xvfb is told the descriptor's
        // number.
        const std::string descriptor = std::to_string(pipeEnds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-ac", "-noreset", "-nolisten",
               "tcp", "-screen", "0", "640x480x24", static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    // Must come before the read: while the parent held this end, the pipe would not report its end
    // after the child had gone.
    close(pipeEnds[1]);
    const std::string number = readDisplayNumber(pipeEnds[0]);
    close(pipeEnds[0]);
    if (number.empty()) {
        throw std::runtime_error("TestKeyboardServer: Xvfb did not start");
    }
    name_ = ":" + number;
}

TestKeyboardServer::~TestKeyboardServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Collects the exit status, so that no zombie remains and the server is gone on return.
        waitpid(pid_, nullptr, 0);
    }
}

bool TestKeyboardServer::setLayout(const std::string& layout) {
    const std::string command = "setxkbmap -display " + name_ + " -layout " + layout;
    return std::system(command.c_str()) == 0;
}

void TestKeyboardServer::lockGroup(unsigned group) {
    Display* nested = openTestDisplay(name());
    XkbLockGroup(nested, XkbUseCoreKbd, group);
    // Waits until the server has handled the lock, so the group is active on return.
    XSync(nested, False);
    XCloseDisplay(nested);
}

TestKeyboardServer::AutoRepeat TestKeyboardServer::autoRepeat() {
    Display* nested = openTestDisplay(name());
    unsigned delay = 0;
    unsigned interval = 0;
    XkbGetAutoRepeatRate(nested, XkbUseCoreKbd, &delay, &interval);
    XCloseDisplay(nested);
    return {std::chrono::milliseconds(delay), std::chrono::milliseconds(interval)};
}

bool TestKeyboardServer::anyModifierDown() {
    // The qualified name is needed: inside the class, the plain one finds this member, which takes
    // no argument.
    return zelvar::testing::anyModifierDown(name());
}

std::vector<KeyCode> TestKeyboardServer::keysHeldByXTest() {
    return zelvar::testing::keysHeldByXTest(name());
}

}  // namespace zelvar::testing

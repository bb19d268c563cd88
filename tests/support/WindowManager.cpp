#include "WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ListenerProcess.h"
#include "OpenDisplay.h"

namespace zelvar::testing {

namespace {

// A window manager announces itself through a check window on the root window.
bool windowManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        count == 1;
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

}  // namespace

WindowManager::WindowManager() {
    process_ = std::make_unique<ListenerProcess>("/usr/bin/openbox",
                                                 std::vector<std::string>{"--sm-disable"},
                                                 std::filesystem::temp_directory_path());
    Display* display = openTestDisplay();
    if (display == nullptr) {
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready_ && std::chrono::steady_clock::now() < until && process_->running()) {
        ready_ = windowManagerRuns(display);
        if (!ready_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    XCloseDisplay(display);
}

WindowManager::~WindowManager() = default;

}  // namespace zelvar::testing

#include "WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ListenerProcess.h"
#include "OpenDisplay.h"
#include "XProperties.h"

namespace zelvar::testing {

namespace {

// A window manager announces itself through a check window on the root window.
bool windowManagerRuns(Display* display) {
    return longProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
               .size() == 1;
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

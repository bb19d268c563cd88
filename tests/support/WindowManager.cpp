#include "WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ChildProgram.h"
#include "OpenDisplay.h"
#include "XClientWatch.h"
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
    Display* display = openTestDisplay();
    if (display == nullptr) {
        return;
    }
    // A manager that finds another still leaving gives up at once; it is started again then.
    for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
        process_ = std::make_unique<ChildProgram>("/usr/bin/openbox",
                                                  std::vector<std::string>{"--sm-disable"},
                                                  std::filesystem::temp_directory_path());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ready_ && std::chrono::steady_clock::now() < until && process_->running()) {
            ready_ = windowManagerRuns(display);
            if (!ready_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        // The announcement may be the last one's, left behind: this one must still be running.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ready_ = ready_ && process_->running();
        if (!ready_) {
            process_.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    XCloseDisplay(display);
}

WindowManager::~WindowManager() {
    if (process_) {
        const pid_t pid = process_->pid();
        process_.reset();
        // The next manager can take over only once this one's connection is gone.
        waitUntilXClientGone(pid, std::chrono::seconds(5));
    }
}

}  // namespace zelvar::testing

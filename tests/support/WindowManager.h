#pragma once

#include <memory>

namespace zelvar::testing {

class ChildProgram;

// A real window manager (Openbox) on the test display for as long as this lives, so that
// windows are framed, moved, minimised and constrained as on a desktop.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool ready() const { return ready_; }

private:
    std::unique_ptr<ChildProgram> process_;
    bool ready_ = false;
};

}  // namespace zelvar::testing

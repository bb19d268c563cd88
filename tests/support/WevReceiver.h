#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "HeadlessSway.h"

namespace zelvar::testing {

// wev, a Wayland window that prints every event it gets, focused in the session: what the
// keyboard gave the focused window, read back from its output.
class WevReceiver {
public:
    explicit WevReceiver(const HeadlessSway& session);  // throws when it gets no focus

    // The keysym names of the keys pressed in it since the last clear, in their order.
    std::vector<std::string> pressedKeys() const;
    // How many of those were `keysym`.
    int pressed(const std::string& keysym) const;
    // Forgets what came so far.
    void clear();
    std::string output() const { return program_->output(); }

private:
    std::unique_ptr<ChildProgram> program_;
    std::size_t from_ = 0;
};

}  // namespace zelvar::testing

#pragma once

#include <string>
#include <vector>

namespace zelvar::listener {

// sway keeps a binding after the program that made it has gone; a listener that is killed (the
// window's stop ends it by force) cannot remove its own. A small process of ours waits for the
// listener's end and removes the binding then, unless the listener said it had done so itself.
class SwayBindingGuard {
public:
    SwayBindingGuard(const std::string& ipcSocket, const std::vector<std::string>& combinations,
                     const std::string& processId);
    ~SwayBindingGuard();
    SwayBindingGuard(const SwayBindingGuard&) = delete;
    SwayBindingGuard& operator=(const SwayBindingGuard&) = delete;

    // The listener has let go of its keys itself: the guard ends without a word to sway.
    void dismiss();

private:
    int toGuard_ = -1;  // its end of a pipe: closed by our end, however we end
};

}  // namespace zelvar::listener

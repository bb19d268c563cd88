#pragma once

#include <cstdint>
#include <deque>

namespace zelvar::listener {

// Windows keeps the keys and the typing of a program from the windows of programs that run as
// administrator, unless it runs as administrator itself: the hotkey then reaches such a window as
// a plain shortcut, and nothing else says why. Said once for each such window as it comes to the
// front.
class ElevatedWindowWarning {
public:
    struct Foreground {
        std::uint64_t window = 0;  // none: 0
        bool elevated = false;     // its program runs as administrator
    };

    explicit ElevatedWindowWarning(bool listenerElevated) : listenerElevated_(listenerElevated) {}

    // The window now at the front: true when the warning is to be said for it now.
    bool onForeground(const Foreground& foreground);

private:
    // Windows come and go, and their handles are used again: the latest few are remembered.
    static constexpr std::size_t kWindowsRemembered = 64;

    bool listenerElevated_;
    std::deque<std::uint64_t> told_;
};

}  // namespace zelvar::listener

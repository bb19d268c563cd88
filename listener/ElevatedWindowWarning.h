#pragma once

#include <cstdint>
#include <deque>

namespace zelvar::listener {

// Windows keeps the keys and the typing of a program from the windows of programs that run as
// administrator, unless it runs as administrator itself: the hotkey then reaches such a window as
// a plain shortcut, and nothing else says why. Said once for each such window as it comes to the
// front, and once for each window in front when the system refuses the typing (which a
// program's elevation, the sign-in screen or another program's BlockInput can cause).
class ElevatedWindowWarning {
public:
    struct Foreground {
        std::uint64_t window = 0;  // none: 0
        bool elevated = false;     // its program runs as administrator
    };

    explicit ElevatedWindowWarning(bool listenerElevated) : listenerElevated_(listenerElevated) {}

    // The window now at the front: true when the warning is to be said for it now.
    bool onForeground(const Foreground& foreground);
    // The system took fewer of the typing's key events than it was given, with `window` in front
    // (0: none): true when this is to be said now.
    bool onTypingRefused(std::uint64_t window);

private:
    static bool tellOnce(std::deque<std::uint64_t>& told, std::uint64_t window);

    // Windows come and go, and their handles are used again: the latest few are remembered.
    static constexpr std::size_t kWindowsRemembered = 64;

    bool listenerElevated_;
    std::deque<std::uint64_t> toldElevated_;
    std::deque<std::uint64_t> toldRefused_;
};

}  // namespace zelvar::listener

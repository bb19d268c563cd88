#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zelvar::testing {

// A top-level window of another program, as the window manager lists it, seen from outside.
class ClientWindow {
public:
    struct Geometry {
        int x;
        int y;
        int width;
        int height;
    };
    struct SizeLimits {
        int minWidth, minHeight, maxWidth, maxHeight;
    };

    // Waits until the window manager lists a window of process `pid` (of any process when 0)
    // whose title is `title`.
    static std::optional<ClientWindow> waitFor(Display* display, pid_t pid,
                                               const std::string& title,
                                               std::chrono::milliseconds timeout);

    Window id() const { return window_; }
    // Position of the window's content on the screen, and its size.
    Geometry geometry() const;
    std::string title() const;
    std::vector<std::string> states() const;
    std::optional<SizeLimits> sizeLimits() const;
    // Whether the window asked for no decorations of the window manager.
    bool asksForNoDecorations() const;
    // The ICCCM state: 1 normal, 3 iconic (minimised); nothing once the window is gone.
    std::optional<long> wmState() const;
    bool isActive() const;
    // The colour on screen at a point of the window, as 0xRRGGBB.
    unsigned long colourAt(int x, int y) const;

private:
    ClientWindow(Display* display, Window window) : display_(display), window_(window) {}

    Display* display_;
    Window window_;
};

}  // namespace zelvar::testing

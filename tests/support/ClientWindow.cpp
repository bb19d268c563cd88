/*
 * Finds another program's window through the properties that it and the window manager publish on
 * the X server, then answers questions about it. waitFor polls the window manager's client list
 * and is the way to get an object; the other methods ask the server afresh at each call, so their
 * answers follow the window as it changes. The object keeps only the display connection and the
 * window id, and does not close either, so the display must stay open as long as it is used.
 */
#include "ClientWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "XProperties.h"

#include <thread>

namespace zelvar::testing {

std::optional<ClientWindow> ClientWindow::waitFor(Display* display, pid_t pid,
                                                  const std::string& title,
                                                  std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    do {
        for (const long window :
             longProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW)) {
            const auto owner = longProperty(display, window, "_NET_WM_PID", XA_CARDINAL);
            // A window without _NET_WM_PID is passed over even when pid is 0 and every process is
            // welcome.
            if (owner.size() == 1 && (pid == 0 || owner[0] == pid) &&
                utf8Property(display, window, "_NET_WM_NAME") == title) {
                return ClientWindow(display, static_cast<Window>(window));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
}

ClientWindow::Geometry ClientWindow::geometry() const {
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display_, window_, &root, &x, &y, &width, &height, &border, &depth);
    Window child = 0;
    // XGetGeometry gives a position relative to the parent, which may be the window manager's
    // frame. Translating the window's own corner overwrites it with root coordinates: a window at
    // 4, 24 in a frame whose inside starts at 100, 80 gives 104, 104.
    XTranslateCoordinates(display_, window_, root, 0, 0, &x, &y, &child);
    return Geometry{x, y, static_cast<int>(width), static_cast<int>(height)};
}

std::string ClientWindow::title() const {
    return utf8Property(display_, window_, "_NET_WM_NAME");
}

std::vector<std::string> ClientWindow::states() const {
    std::vector<std::string> names;
    for (const long atom : longProperty(display_, window_, "_NET_WM_STATE", XA_ATOM)) {
        if (char* name = XGetAtomName(display_, static_cast<Atom>(atom))) {
            // The name is copied before XFree releases Xlib's string.
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

std::optional<ClientWindow::SizeLimits> ClientWindow::sizeLimits() const {
    XSizeHints hints{};
    long supplied = 0;
    // Limits count only when the window set both a minimum and a maximum; one alone gives nothing,
    // since the other fields would hold no meaningful value.
    if (XGetWMNormalHints(display_, window_, &hints, &supplied) == 0 ||
        (hints.flags & (PMinSize | PMaxSize)) != (PMinSize | PMaxSize)) {
        return std::nullopt;
    }
    return SizeLimits{hints.min_width, hints.min_height, hints.max_width, hints.max_height};
}

bool ClientWindow::asksForNoDecorations() const {
    const auto hints = longProperty(display_, window_, "_MOTIF_WM_HINTS", AnyPropertyType);
    constexpr long kDecorationsFlag = 1L << 1;
    // The first value holds flags that say which others count, the third the decorations. So 2, 0,
    // 0 is a request for none, while 0, 0, 0 leaves the decorations unspecified and gives false.
    return hints.size() >= 3 && (hints[0] & kDecorationsFlag) != 0 && hints[2] == 0;
}

std::optional<long> ClientWindow::wmState() const {
    const auto state = longProperty(display_, window_, "WM_STATE", AnyPropertyType);
    if (state.empty()) {
        return std::nullopt;
    }
    return state[0];
}

bool ClientWindow::isActive() const {
    const auto active =
        longProperty(display_, DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.size() == 1 && static_cast<Window>(active[0]) == window_;
}

unsigned long ClientWindow::colourAt(int x, int y) const {
    // Read from the screen rather than the window, whose visual may carry an alpha channel.
    const Geometry at = geometry();
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), at.x + x, at.y + y, 1, 1,
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        // A failed read therefore looks the same as black.
        return 0;
    }
    // Keeps the low 24 bits: 0xFF336699 becomes 0x336699.
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

}  // namespace zelvar::testing

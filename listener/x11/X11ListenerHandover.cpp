/*
 * Passes a hotkey's key grab between listener processes by X client messages, with one hidden
 * window per listener as its address. The newer side calls nameHotkey, then a borrow method, and
 * announce once it listens; announce tells the lenders that borrowFrom collected. The older side
 * runs on events its caller hands in: lend answers a request and remembers the borrower, then
 * isTakenOver or borrowerGone recognises how the loan ended. Each side watches the other's window
 * for destruction, so a process that dies silently is still noticed.
 */
#include "X11ListenerHandover.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "X11ErrorTrap.h"

namespace zelvar::listener {
namespace {

// An empty event mask makes the server deliver the message to the client that created `to`,
// whatever it selected. The sender's window in l[0] is the address for an answer.
void sendMessage(Display* display, Window to, Atom type, Window from) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = to;
    message.xclient.message_type = type;
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(from);
    // So that a lender whose borrower ends before taking over can tell whether it recorded itself.
    message.xclient.data.l[1] = static_cast<long>(getpid());
    XSendEvent(display, to, False, NoEventMask, &message);
}

}  // namespace

// The window is InputOnly and never mapped, so nothing shows on the screen. As a direct child of
// the root window it turns up in the XQueryTree search of borrowFromAnotherListener.
X11ListenerHandover::X11ListenerHandover(Display* display)
    : display_(display),
      selection_(XInternAtom(display, "_ZELVAR_QUORVEL_LISTENER", False)),
      lendRequest_(XInternAtom(display, "_ZELVAR_QUORVEL_RELEASE", False)),
      lent_(XInternAtom(display, "_ZELVAR_QUORVEL_RELEASED", False)),
      takenOver_(XInternAtom(display, "_ZELVAR_QUORVEL_TAKEN_OVER", False)) {
    XSetWindowAttributes attributes{};
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), -1, -1, 1, 1, 0, 0, InputOnly,
                            CopyFromParent, 0, &attributes);
}

// Has to come before borrowFromAnotherListener, which compares other windows' property with
// hotkey_. The property shares its atom with the selection, and a second call replaces the first
// text.
void X11ListenerHandover::nameHotkey(const std::string& hotkey) {
    hotkey_ = hotkey;
    // Marks the window as a listener's of this hotkey, for a newer one that looks for them all.
    XChangeProperty(display_, window_, selection_, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hotkey.data()),
                    static_cast<int>(hotkey.size()));
}

// Destroying the window also gives up the selection if it was ours, and tells a lender or borrower
// that watches it. The display must still be open here.
X11ListenerHandover::~X11ListenerHandover() {
    XDestroyWindow(display_, window_);
}

X11ListenerHandover::Borrowing X11ListenerHandover::borrowFromCurrentListener(
    std::chrono::milliseconds timeout) {
    const Window owner = XGetSelectionOwner(display_, selection_);
    if (owner == None) {
        return Borrowing::NoListener;
    }
    if (owner == window_) {
        return Borrowing::Refused;
    }
    return borrowFrom(owner, timeout);
}

X11ListenerHandover::Borrowing X11ListenerHandover::borrowFromAnotherListener(
    std::chrono::milliseconds timeout) {
    std::vector<Window> listeners;
    {
        X11ErrorTrap trap(display_);  // windows may go while they are looked at
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
            for (unsigned index = 0; index < count; ++index) {
                const Window child = children[index];
                // asked_ leaves out those already tried, so repeated calls move on to further
                // listeners until NoListener comes back.
                if (child != window_ &&
                    std::find(asked_.begin(), asked_.end(), child) == asked_.end() &&
                    hotkeyOf(child) == hotkey_) {
                    listeners.push_back(child);
                }
            }
            XFree(children);
        }
        trap.syncAndCheck();
    }
    if (listeners.empty()) {
        return Borrowing::NoListener;
    }
    // One at a time: the caller tries its grab after each, and asks no more than it needs.
    for (const Window listener : listeners) {
        const Borrowing answer = borrowFrom(listener, timeout);
        if (answer != Borrowing::Refused) {
            return answer;
        }
    }
    return Borrowing::Refused;
}

// Reads at most 1024 units of four bytes, 4096 bytes in all. A window without the property, or
// with one of another type or format, gives an empty string.
std::string X11ListenerHandover::hotkeyOf(Window window) const {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string hotkey;
    if (XGetWindowProperty(display_, window, selection_, 0, 1024, False, XA_STRING, &type, &format,
                           &items, &after, &data) == Success &&
        type == XA_STRING && format == 8 && data != nullptr) {
        hotkey.assign(reinterpret_cast<const char*>(data), items);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return hotkey;
}

X11ListenerHandover::Borrowing X11ListenerHandover::borrowFrom(Window owner,
                                                               std::chrono::milliseconds timeout) {
    asked_.push_back(owner);
    {
        X11ErrorTrap trap(display_);
        // Its end, should it come before its answer, is told to us as its window's destruction.
        XSelectInput(display_, owner, StructureNotifyMask);
        sendMessage(display_, owner, lendRequest_, window_);
        if (trap.syncAndCheck()) {
            return Borrowing::LenderGone;  // it ended between our look and our request
        }
    }
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        XEvent event;
        // The answer is looked for before the destruction, so a lender that answered and then
        // ended still counts as Lent.
        while (XCheckTypedWindowEvent(display_, window_, ClientMessage, &event)) {
            if (event.xclient.message_type == lent_) {
                lenders_.push_back(owner);
                return Borrowing::Lent;
            }
        }
        if (XCheckTypedWindowEvent(display_, owner, DestroyNotify, &event)) {
            return Borrowing::LenderGone;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        // The cast drops fractions, so 0.7 ms left counts as none and ends the wait. poll is
        // therefore never given a negative timeout, which would make it wait without end.
        if (left.count() <= 0) {
            return Borrowing::Refused;
        }
        pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
        // Anything arriving on the connection wakes it, not just the answer, so the loop looks
        // again and works out the time left anew.
        poll(&descriptor, 1, static_cast<int>(left.count()));
        XEventsQueued(display_, QueuedAfterReading);
    }
}

void X11ListenerHandover::announce() {
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);
    if (!lenders_.empty()) {
        X11ErrorTrap trap(display_);
        for (const Window lender : lenders_) {
            sendMessage(display_, lender, takenOver_, window_);
        }
        trap.syncAndCheck();
        lenders_.clear();
    }
    // Without lenders nothing above has sent the buffered selection request, so it is flushed
    // here.
    XFlush(display_);
}

bool X11ListenerHandover::isLendRequest(const XEvent& event) const {
    return event.type == ClientMessage && event.xclient.window == window_ &&
           event.xclient.message_type == lendRequest_;
}

bool X11ListenerHandover::lend(const XEvent& request) {
    const auto borrower = static_cast<Window>(request.xclient.data.l[0]);
    X11ErrorTrap trap(display_);
    // Its end, whenever it comes, is told to us as the destruction of its window.
    XSelectInput(display_, borrower, StructureNotifyMask);
    sendMessage(display_, borrower, lent_, window_);
    if (trap.syncAndCheck()) {
        return false;
    }
    borrower_ = borrower;
    borrowerPid_ = request.xclient.data.l[1];
    return true;
}

// The sender has to be the recorded borrower: the same message from another window does not end
// the loan.
bool X11ListenerHandover::isTakenOver(const XEvent& event) const {
    return borrower_ != None && event.type == ClientMessage && event.xclient.window == window_ &&
           event.xclient.message_type == takenOver_ &&
           static_cast<Window>(event.xclient.data.l[0]) == borrower_;
}

std::optional<std::string> X11ListenerHandover::borrowerGone(const XEvent& event) {
    if (borrower_ == None || event.type != DestroyNotify ||
        event.xdestroywindow.window != borrower_) {
        return std::nullopt;
    }
    // Ends the loan, so isLent turns false and the same event handed in again gives nullopt. An
    // empty string returned below still means that the borrower is gone.
    borrower_ = None;
    return borrowerPid_ > 0 ? std::to_string(borrowerPid_) : std::string();
}

}  // namespace zelvar::listener

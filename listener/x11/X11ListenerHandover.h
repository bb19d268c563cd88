#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zelvar::listener {

// X11 grants a key grab to one client only, so a newer listener with the same hotkey cannot grab
// it while an older one waits. The listener that listens last owns one selection. A newer one
// that finds its keys taken asks that owner to lend them: the owner lets go and waits. Once the
// newer one has grabbed the keys and recorded itself, it takes the selection and tells the
// lender, which then ends as at a hand-over; a newer one that ends before that (it could not
// listen after all) gives the keys back by ending, and the lender grabs them again.
class X11ListenerHandover {
public:
    explicit X11ListenerHandover(Display* display);
    ~X11ListenerHandover();
    X11ListenerHandover(const X11ListenerHandover&) = delete;
    X11ListenerHandover& operator=(const X11ListenerHandover&) = delete;

    // The newer side. Asks the listening listener to lend its keys.
    enum class Borrowing {
        Lent,        // it has let go of them
        LenderGone,  // it ended before it answered: whatever it held is free
        Refused,     // no listener answered: whoever holds the keys is another program
        NoListener,  // no listener was there to ask
    };
    Borrowing borrowFromCurrentListener(std::chrono::milliseconds timeout);
    // The same of the next listener of this very hotkey not yet asked (an older one that still
    // waits for its next press holds its keys until then; the newest need not be it).
    Borrowing borrowFromAnotherListener(std::chrono::milliseconds timeout);
    // Names the hotkey this listener takes, for newer ones that look for listeners of it.
    void nameHotkey(const std::string& hotkey);
    // We listen now: the selection is ours, and a lender may end.
    void announce();

    // The older side. Whether `event` asks us to lend our keys; then answer it with lend.
    bool isLendRequest(const XEvent& event) const;
    // Tells the borrower that the keys are free; false when it has gone already.
    bool lend(const XEvent& request);
    bool isLent() const { return borrower_ != None; }
    // The borrower has recorded itself and listens: we are to end.
    bool isTakenOver(const XEvent& event) const;
    // The borrower ended without taking over: the keys are ours again. Its process id, when it
    // gave one (empty otherwise).
    std::optional<std::string> borrowerGone(const XEvent& event);

private:
    Borrowing borrowFrom(Window owner, std::chrono::milliseconds timeout);
    std::string hotkeyOf(Window window) const;

    Display* display_;
    Window window_;
    std::vector<Window> lenders_;  // the listeners that lent us their keys
    std::vector<Window> asked_;    // ...and all those asked
    std::string hotkey_;
    Window borrower_ = None;
    long borrowerPid_ = 0;
    Atom selection_;
    Atom lendRequest_;
    Atom lent_;
    Atom takenOver_;
};

}  // namespace zelvar::listener

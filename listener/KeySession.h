#pragma once

#include <optional>
#include <set>
#include <vector>

#include "KeyMatcher.h"
#include "KeyOutput.h"
#include "KeyReplay.h"

namespace zelvar::listener {

// The keys a session treats apart from the others.
struct SessionKeys {
    std::set<PlatformKey> modifierKeys;  // let go before the text is typed, pressed again after
    std::set<PlatformKey> menuKeys;      // Alt and Super: a press and release alone opens a menu
    PlatformKey neutralKey = 0;          // a key that does nothing; 0 when there is none
    bool repeatsHeldKeys = false;        // a press of a key held down is its auto-repeat
};

// What the system says about its keys when a replay goes out.
struct SystemKeys {
    std::set<PlatformKey> serverDown;    // the keys the system holds down, whoever pressed them
    std::set<PlatformKey> injectorDown;  // the keys our own key events hold down there
    // The modifiers the user's keyboard holds once the text is out, when known.
    std::optional<std::set<PlatformKey>> heldAfterText;
};

// The user's key events, from the keyboard layer that sees them, to what the focused window
// gets. Fed every key event in the order the system handles it, it decides (through the matcher)
// what belongs to the hotkey, and while it holds the keyboard it logs what belongs to the window;
// a replay sends that through the output, behind the text where the hotkey fired. It keeps the
// keys the window holds. No system's calls are in it: both keyboard layers use it.
class KeySession {
public:
    KeySession(KeyMatcherPlan plan, SessionKeys keys);

    // The keyboard's mapping changed: the same keys, found anew.
    void setPlan(KeyMatcherPlan plan) { matcher_.setPlan(std::move(plan)); }
    void setKeys(SessionKeys keys) { keys_ = std::move(keys); }
    KeyMatcher& matcher() { return matcher_; }
    const KeyMatcher& matcher() const { return matcher_; }

    // A new hold, with an empty log: from now on what belongs to the window waits in it. The
    // window holds `windowDown`.
    void hold(std::set<PlatformKey> windowDown);
    // Events that pass go straight on again, as they came (the log is played first).
    void stopHolding() { holding_ = false; }
    bool holding() const { return holding_; }

    // One key event the system has not given the window. A press that fires logs the text and
    // holds the keyboard. Not holding, an event that passes is the window's as it came: the
    // caller lets it through.
    KeyDecision onKey(PlatformKey key, bool down);
    // The hotkey fired at a press decided before the session saw it.
    void logText();

    const std::vector<LoggedKey>& log() const { return log_; }
    // How much of the log can go while the keyboard is held: keys rolled over each other go
    // together, once the last of them is up (see playableLength()).
    std::size_t playableLength() const;
    // The log up to the text of the next press that fired, after the first entry.
    std::size_t lengthBeforeNextText() const;
    bool textWithin(std::size_t length) const;
    // The text will not be typed (the typing was given up, or the listener ends).
    void dropText();
    // The text of a press that fired goes first, where a typing given up left it out.
    void textFirst();
    // Keys the window gets pressed right after the first text (a fired modifier, whose release
    // is the window's).
    void pressAfterText(const std::vector<PlatformKey>& keys);
    // Releases the window gets at the end of the log, which the session could not see go up.
    void appendLog(const std::vector<LoggedKey>& entries);

    // Sends the log's first `length` entries through `output`; the window's keys follow them.
    // Returns the keys the system holds once they are out.
    std::set<PlatformKey> play(std::size_t length, const SystemKeys& system, KeyOutput& output);

    const std::set<PlatformKey>& windowDown() const { return windowDown_; }
    // The system says what the window holds, where the session could not follow it.
    void setWindowDown(std::set<PlatformKey> keys) { windowDown_ = std::move(keys); }

private:
    void noteWindowKey(PlatformKey key, bool down);

    KeyMatcher matcher_;
    SessionKeys keys_;
    bool holding_ = false;
    std::vector<LoggedKey> log_;        // what the window is still to get, in order
    std::set<PlatformKey> windowDown_;  // the keys the window has seen go down and not up
};

}  // namespace zelvar::listener

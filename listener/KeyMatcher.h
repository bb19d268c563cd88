#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "HotkeyTrigger.h"

namespace zelvar::listener {

// A key as the system numbers it: an X11 keycode, or a Windows virtual key with its extended flag.
using PlatformKey = std::uint32_t;

// How the system's keys stand for a hotkey: every way a press can complete it.
struct KeyMatcherPlan {
    static constexpr std::size_t kModifierCount = 4;  // state::ModifierKey's values, in order

    struct HeldGroup {
        std::vector<PlatformKey> keys;  // any of these
        int count = 1;                  // how many of them must be down
    };
    struct Trigger {
        std::vector<PlatformKey> keys;  // a press of any of these completes the hotkey when...
        // ...exactly these modifiers are down: per modifier, how many of its keys at least
        // (0: none of them). The pressed key itself is not counted.
        std::array<int, kModifierCount> modifiers{};
        std::vector<HeldGroup> held;  // ...and these keys are held too
        bool keyIsModifier = false;   // a modifier's press completes it ("ctrl + shift")
        // The key types the hotkey's character only on its third level: AltGr must be held.
        // Otherwise no AltGr key may be, since with it the key types another character.
        bool needsLevelThree = false;
    };

    std::vector<Trigger> triggers;
    std::array<std::vector<PlatformKey>, kModifierCount> modifierKeys;  // both keys of each
    std::vector<PlatformKey> levelThreeKeys;  // AltGr: the keys that choose a third level
};

// Where a key of the hotkey is on the system's keyboard.
struct PlatformKeyLocation {
    PlatformKey key;
    bool needsShift = false;       // it types the hotkey's character only with Shift
    bool needsLevelThree = false;  // ...only with AltGr
};

// The plan for a hotkey's triggers, given where each of its keys is and which keys are AltGr
// keys (none where the system has no such key of its own). A trigger key that is found nowhere
// gives no trigger.
KeyMatcherPlan planKeyMatcher(
    const std::vector<HotkeyTrigger>& triggers,
    const std::function<std::vector<PlatformKeyLocation>(const state::Key&)>& locate,
    std::vector<PlatformKey> levelThreeKeys = {});

// What becomes of one key event.
enum class KeyVerdict {
    Pass,      // goes on to the focused window as it came
    Swallow,   // belongs to a fired hotkey (its repeat or release): kept from the window
    Fire,      // completes the hotkey: kept from the window, and ß is to be typed
    HoldBack,  // may start the hotkey: kept until the next event says whether it completes
    // The held-back press did not become the hotkey: it goes on to the window first, then this
    // event, in the order they came.
    PassHeldBackFirst,
};

struct KeyDecision {
    KeyVerdict verdict;
    PlatformKey heldBack = 0;  // with PassHeldBackFirst: the press that goes first

    friend bool operator==(const KeyDecision&, const KeyDecision&) = default;
};

// Decides about the user's key events, fed one at a time in the order the system handles them.
// It keeps the keys down, the press held back while a hotkey of several keys may still complete,
// and the keys of a fired hotkey whose repeats and release belong to it. No system's calls are in
// it: both keyboard layers feed it.
class KeyMatcher {
public:
    explicit KeyMatcher(KeyMatcherPlan plan) : plan_(std::move(plan)) {}

    KeyDecision onKey(PlatformKey key, bool down);

    // The keyboard's mapping changed: the same keys, found anew. What is down stays down.
    void setPlan(KeyMatcherPlan plan) { plan_ = std::move(plan); }

    // The keys that the keyboards hold, read from the system where the events between were not
    // seen. A fired key found up was let go unseen: its release is nobody's now.
    void resync(const std::set<PlatformKey>& down);

    bool isDown(PlatformKey key) const { return down_.count(key) > 0; }
    bool anyDown() const { return !down_.empty(); }
    // Keys of a fired hotkey still down, whose release is still to be kept from the window.
    const std::set<PlatformKey>& swallowed() const { return swallowed_; }
    std::optional<PlatformKey> heldBack() const { return heldBack_; }

private:
    int modifiersDown(std::size_t modifier, PlatformKey except) const;
    bool modifiersMatch(const KeyMatcherPlan::Trigger& trigger, PlatformKey pressed) const;
    bool heldKeysDown(const KeyMatcherPlan::Trigger& trigger, PlatformKey pressed) const;
    const KeyMatcherPlan::Trigger* completed(PlatformKey pressed) const;
    bool mayStart(PlatformKey pressed) const;
    void fire(const KeyMatcherPlan::Trigger& trigger, PlatformKey pressed);

    KeyMatcherPlan plan_;
    std::set<PlatformKey> down_;
    std::set<PlatformKey> swallowed_;
    std::optional<PlatformKey> heldBack_;
};

}  // namespace zelvar::listener

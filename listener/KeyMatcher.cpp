/*
 * Decides for each key event whether it goes to the window, waits, is kept back or fires the
 * hotkey. planKeyMatcher first turns the triggers into the system's key numbers, split by the
 * Shift and AltGr a character needs. onKey then brings down_ up to date, settles a press that is
 * held back, deals with swallowed keys and repeats, and at last looks for a trigger that is
 * completed or may start. The matching reads down_, while swallowed_ keeps a fired hotkey's keys
 * until their release.
 */
#include "KeyMatcher.h"

#include <algorithm>

namespace zelvar::listener {
namespace {

bool contains(const std::vector<PlatformKey>& keys, PlatformKey key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A key can be located more than once, on several levels. It is listed once here, or one physical
// key would count as two where two must be down.
std::vector<PlatformKey> keysOf(const std::vector<PlatformKeyLocation>& locations) {
    std::vector<PlatformKey> keys;
    for (const PlatformKeyLocation& location : locations) {
        if (!contains(keys, location.key)) {
            keys.push_back(location.key);
        }
    }
    return keys;
}

}  // namespace

KeyMatcherPlan planKeyMatcher(
    const std::vector<HotkeyTrigger>& triggers,
    const std::function<std::vector<PlatformKeyLocation>(const state::Key&)>& locate,
    std::vector<PlatformKey> levelThreeKeys) {
    KeyMatcherPlan plan;
    for (std::size_t modifier = 0; modifier < KeyMatcherPlan::kModifierCount; ++modifier) {
        plan.modifierKeys[modifier] =
            keysOf(locate(state::Key{static_cast<state::ModifierKey>(modifier)}));
    }
    plan.levelThreeKeys = std::move(levelThreeKeys);
    for (const HotkeyTrigger& trigger : triggers) {
        KeyMatcherPlan::Trigger base;
        base.keyIsModifier = std::holds_alternative<state::ModifierKey>(trigger.key);
        for (const state::ModifierKey modifier : trigger.modifiers) {
            base.modifiers[static_cast<std::size_t>(modifier)] = 1;
        }
        for (const HotkeyTrigger::HeldKey& held : trigger.held) {
            if (const auto* modifier = std::get_if<state::ModifierKey>(&held.key)) {
                // This comes after the loop that sets 1, so that the larger count wins: "ctrl +
                // ctrl + a" ends with 2 for Ctrl.
                base.modifiers[static_cast<std::size_t>(*modifier)] = held.count;
            } else {
                base.held.push_back({keysOf(locate(held.key)), held.count});
            }
        }
        // A character found only on a higher level needs Shift, AltGr or both as well: one
        // trigger for each way of reaching it, plain first.
        std::array<KeyMatcherPlan::Trigger, 4> byLevel{base, base, base, base};
        // Bit 0 of the level stands for Shift and bit 1 for AltGr, so level 3 needs both. The
        // larger Shift count is kept: a hotkey that names both Shift keys still wants 2 on level
        // 1.
        for (std::size_t level = 0; level < byLevel.size(); ++level) {
            if ((level & 1) != 0) {
                auto& shift =
                    byLevel[level].modifiers[static_cast<std::size_t>(state::ModifierKey::Shift)];
                shift = std::max(shift, 1);
            }
            byLevel[level].needsLevelThree = (level & 2) != 0;
        }
        for (const PlatformKeyLocation& location : locate(trigger.key)) {
            // A modifier types no character to be reached, so its keys all go to level 0, whatever
            // their location says.
            const bool chooses = !base.keyIsModifier;
            const std::size_t level = (chooses && location.needsShift ? 1 : 0) |
                                      (chooses && location.needsLevelThree ? 2 : 0);
            auto& into = byLevel[level];
            if (!contains(into.keys, location.key)) {
                into.keys.push_back(location.key);
            }
        }
        // Levels without a key are left out, so a trigger key that was not located adds nothing to
        // the plan.
        for (auto& made : byLevel) {
            if (!made.keys.empty()) {
                plan.triggers.push_back(std::move(made));
            }
        }
    }
    return plan;
}

// onKey puts a key into down_ before it asks for a match, so the pressed key has to be left out by
// name. Otherwise one Ctrl press would count as the Ctrl that must already be down.
int KeyMatcher::modifiersDown(std::size_t modifier, PlatformKey except) const {
    int count = 0;
    for (const PlatformKey key : plan_.modifierKeys[modifier]) {
        count += key != except && down_.count(key) > 0 ? 1 : 0;
    }
    return count;
}

bool KeyMatcher::modifiersMatch(const KeyMatcherPlan::Trigger& trigger, PlatformKey pressed) const {
    for (std::size_t modifier = 0; modifier < KeyMatcherPlan::kModifierCount; ++modifier) {
        const int down = modifiersDown(modifier, pressed);
        const int wanted = trigger.modifiers[modifier];
        // Zero forbids the modifier, but any other number is a minimum: with 1 wanted, both Ctrl
        // keys down still match.
        if (wanted == 0 ? down != 0 : down < wanted) {
            return false;
        }
    }
    const bool levelThreeDown =
        std::any_of(plan_.levelThreeKeys.begin(), plan_.levelThreeKeys.end(),
                    [&](PlatformKey key) { return key != pressed && down_.count(key) > 0; });
    if (levelThreeDown != trigger.needsLevelThree) {
        return false;
    }
    return true;
}

bool KeyMatcher::heldKeysDown(const KeyMatcherPlan::Trigger& trigger, PlatformKey pressed) const {
    return std::all_of(
        trigger.held.begin(), trigger.held.end(), [&](const KeyMatcherPlan::HeldGroup& group) {
            const auto down = std::count_if(
                group.keys.begin(), group.keys.end(),
                [&](PlatformKey key) { return key != pressed && down_.count(key) > 0; });
            return down >= group.count;
        });
}

// The first match wins, and the returned pointer leads into plan_, so it holds until the plan is
// replaced.
const KeyMatcherPlan::Trigger* KeyMatcher::completed(PlatformKey pressed) const {
    for (const KeyMatcherPlan::Trigger& trigger : plan_.triggers) {
        if (contains(trigger.keys, pressed) && modifiersMatch(trigger, pressed) &&
            heldKeysDown(trigger, pressed)) {
            return &trigger;
        }
    }
    return nullptr;
}

// Only a press that lacks nothing but further keys may start a hotkey: one whose modifiers are
// not all down yet cannot become it, since a modifier pressed after the key does not complete it.
bool KeyMatcher::mayStart(PlatformKey pressed) const {
    return std::any_of(plan_.triggers.begin(), plan_.triggers.end(),
                       [&](const KeyMatcherPlan::Trigger& trigger) {
                           return !trigger.held.empty() && contains(trigger.keys, pressed) &&
                                  modifiersMatch(trigger, pressed);
                       });
}

void KeyMatcher::fire(const KeyMatcherPlan::Trigger& trigger, PlatformKey pressed) {
    // The window saw none of these presses, so it must see none of their repeats or releases.
    // A fired modifier's release is the window's: typing lets it go and presses it again.
    if (!trigger.keyIsModifier) {
        swallowed_.insert(pressed);
    }
    // For "a + b" with A held back, B fires, and A joins swallowed_ too: its release must not
    // reach a window that never got the press.
    if (heldBack_) {
        swallowed_.insert(*heldBack_);
        heldBack_.reset();
    }
}

KeyDecision KeyMatcher::onKey(PlatformKey key, bool down) {
    // Has to be read before down_ changes, since afterwards each press would look like a repeat.
    const bool repeat = down && down_.count(key) > 0;
    if (down) {
        down_.insert(key);
    } else {
        down_.erase(key);
    }
    if (heldBack_) {
        if (down && key == *heldBack_) {
            return {KeyVerdict::Swallow};  // its auto-repeat
        }
        if (down) {
            if (const auto* trigger = completed(key)) {
                fire(*trigger, key);
                return {KeyVerdict::Fire};
            }
        }
        // Whatever else comes ends the wait, the held key's own release included: a quick tap of A
        // gives the verdict for A's release with A as the press to send first. The new key is not
        // held back in its turn.
        const PlatformKey first = *heldBack_;
        heldBack_.reset();
        return {KeyVerdict::PassHeldBackFirst, first};
    }
    if (!down) {
        // The erase both tells whether the release belongs to a fired hotkey and ends that
        // ownership, so the key's next press is judged anew.
        return {swallowed_.erase(key) > 0 ? KeyVerdict::Swallow : KeyVerdict::Pass};
    }
    if (swallowed_.count(key) > 0) {
        return {KeyVerdict::Swallow};  // a fired key's auto-repeat
    }
    // A key that was down before the modifiers does not fire through its auto-repeat: A held, then
    // Ctrl, is not "ctrl + a".
    if (repeat) {
        return {KeyVerdict::Pass};
    }
    if (const auto* trigger = completed(key)) {
        fire(*trigger, key);
        return {KeyVerdict::Fire};
    }
    // While a fired key is down its release is still to come: nothing is held back meanwhile.
    if (swallowed_.empty() && mayStart(key)) {
        heldBack_ = key;
        return {KeyVerdict::HoldBack};
    }
    return {KeyVerdict::Pass};
}

void KeyMatcher::resync(const std::set<PlatformKey>& down) {
    down_ = down;
    // A key left here after an unseen release would have its next press swallowed, and while the
    // set is not empty no press is held back.
    std::erase_if(swallowed_, [&](PlatformKey key) { return down_.count(key) == 0; });
}

}  // namespace zelvar::listener

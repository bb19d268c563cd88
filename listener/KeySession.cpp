/*
 * Keeps the user's key events in a log while they cannot go straight to the window, and plays them
 * out later in order. onKey asks the matcher, then either notes a passed key in windowDown_ or
 * appends it to log_, where a fired hotkey stands as a text entry among the keys. play takes
 * entries off the front, lets planKeyReplay work out the steps and sends them. It leaves
 * windowDown_ ready for the next play.
 */
#include "KeySession.h"

#include <algorithm>

namespace zelvar::listener {

KeySession::KeySession(KeyMatcherPlan plan, SessionKeys keys)
    : matcher_(std::move(plan)), keys_(std::move(keys)) {}

void KeySession::hold(std::set<PlatformKey> windowDown) {
    windowDown_ = std::move(windowDown);
    log_.clear();
    holding_ = true;
}

KeyDecision KeySession::onKey(PlatformKey key, bool down) {
    const KeyDecision decision = matcher_.onKey(key, down);
    switch (decision.verdict) {
        case KeyVerdict::Pass:
            // While earlier entries wait, a new key has to queue behind them even when nothing is
            // held, or it would overtake them.
            if (holding_ || !log_.empty()) {
                log_.push_back({key, down});
            } else {
                noteWindowKey(key, down);
            }
            break;
        case KeyVerdict::PassHeldBackFirst:
            // Both go into the log, even when not holding: the held-back press has not reached the
            // window, and this event must follow it.
            log_.push_back({decision.heldBack, true});
            log_.push_back({key, down});
            break;
        case KeyVerdict::Fire:
            logText();
            break;
        case KeyVerdict::Swallow:
        case KeyVerdict::HoldBack:
            break;
    }
    return decision;
}

void KeySession::logText() {
    log_.push_back({0, false, true});
    holding_ = true;
}

std::size_t KeySession::playableLength() const {
    return listener::playableLength(log_, keys_.modifierKeys);
}

std::size_t KeySession::lengthBeforeNextText() const {
    // The search skips the first entry, so a text at the front does not stop it: text, A down, A
    // up, text gives 3. With no further text the whole length comes back.
    const auto next = std::find_if(log_.begin() + (log_.empty() ? 0 : 1), log_.end(),
                                   [](const LoggedKey& entry) { return entry.typesText; });
    return static_cast<std::size_t>(next - log_.begin());
}

// The length must not exceed the log's, as it is not cut down here.
bool KeySession::textWithin(std::size_t length) const {
    return std::any_of(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(length),
                       [](const LoggedKey& entry) { return entry.typesText; });
}

void KeySession::dropText() {
    std::erase_if(log_, [](const LoggedKey& entry) { return entry.typesText; });
}

void KeySession::textFirst() {
    if (log_.empty() || !log_.front().typesText) {
        log_.insert(log_.begin(), {0, false, true});
    }
}

void KeySession::pressAfterText(const std::vector<PlatformKey>& keys) {
    const auto text = std::find_if(log_.begin(), log_.end(),
                                   [](const LoggedKey& entry) { return entry.typesText; });
    if (text == log_.end()) {
        return;
    }
    std::vector<LoggedKey> presses;
    for (const PlatformKey key : keys) {
        presses.push_back({key, true});
    }
    // The presses go right behind the first text, ahead of keys logged after it, so those keys are
    // played with these already down.
    log_.insert(text + 1, presses.begin(), presses.end());
}

void KeySession::appendLog(const std::vector<LoggedKey>& entries) {
    log_.insert(log_.end(), entries.begin(), entries.end());
}

std::set<PlatformKey> KeySession::play(std::size_t length, const SystemKeys& system,
                                       KeyOutput& output) {
    length = std::min(length, log_.size());
    KeyReplay replay;
    replay.windowDown = windowDown_;
    replay.serverDown = system.serverDown;
    replay.injectorDown = system.injectorDown;
    replay.log.assign(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(length));
    replay.modifierKeys = keys_.modifierKeys;
    replay.menuKeys = keys_.menuKeys;
    replay.neutralKey = keys_.neutralKey;
    replay.repeatsHeldKeys = keys_.repeatsHeldKeys;
    replay.heldAfterText = system.heldAfterText;
    // The played entries are copied into the replay before they leave the log, and what lies
    // beyond the length stays for a later play.
    log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(length));
    std::set<PlatformKey> serverAfter;
    // The whole plan is made before the first step is sent, so windowDown_ already describes the
    // end of the replay while the output is still being called.
    for (const ReplayStep& step : planKeyReplay(replay, &windowDown_, &serverAfter)) {
        if (step.kind == ReplayStep::Kind::TypeText) {
            output.typeText();
        } else {
            output.send(step.key, step.kind == ReplayStep::Kind::Press);
        }
    }
    return serverAfter;
}

void KeySession::noteWindowKey(PlatformKey key, bool down) {
    if (down) {
        windowDown_.insert(key);
    } else {
        windowDown_.erase(key);
    }
}

}  // namespace zelvar::listener

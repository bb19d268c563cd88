#include "KeyReplay.h"

#include <algorithm>

namespace zelvar::listener {
namespace {

class ReplayPlanner {
public:
    explicit ReplayPlanner(const KeyReplay& replay)
        : replay_(replay),
          window_(replay.windowDown),
          server_(replay.serverDown),
          injector_(replay.injectorDown) {
        for (const PlatformKey key : window_) {
            menuAlone_ = menuAlone_ || replay_.menuKeys.count(key) > 0;
        }
    }

    std::vector<ReplayStep> plan() {
        for (next_ = 0; next_ < replay_.log.size(); ++next_) {
            const LoggedKey& entry = replay_.log[next_];
            if (skipped_.count(next_) > 0) {
                continue;
            }
            if (entry.typesText) {
                typeText();
            } else if (entry.down) {
                press(entry.key);
            } else {
                release(entry.key);
            }
        }
        // A menu key left down with nothing after it: its coming release is no lone tap.
        if (menuAlone_) {
            tapNeutral();
        }
        return std::move(steps_);
    }

    const std::set<PlatformKey>& windowDown() const { return window_; }
    const std::set<PlatformKey>& serverDown() const { return server_; }

private:
    bool isMenu(PlatformKey key) const { return replay_.menuKeys.count(key) > 0; }

    void send(ReplayStep::Kind kind, PlatformKey key) {
        steps_.push_back({kind, key});
        if (kind == ReplayStep::Kind::Press) {
            server_.insert(key);
            injector_.insert(key);
            window_.insert(key);
        } else {
            // A release of a key the system holds up reaches no one; our device lets go of it.
            if (server_.erase(key) > 0) {
                window_.erase(key);
            }
            injector_.erase(key);
        }
    }

    void tapNeutral() {
        if (replay_.neutralKey != 0) {
            steps_.push_back({ReplayStep::Kind::Press, replay_.neutralKey});
            steps_.push_back({ReplayStep::Kind::Release, replay_.neutralKey});
        }
        menuAlone_ = false;
    }

    bool isModifier(PlatformKey key) const { return replay_.modifierKeys.count(key) > 0; }

    // A key event carries the server's modifiers: they are made those the window has down.
    void matchModifiers() {
        for (const PlatformKey modifier : replay_.modifierKeys) {
            const bool window = window_.count(modifier) > 0;
            if (window && server_.count(modifier) == 0) {
                press(modifier);
            } else if (!window && server_.count(modifier) > 0) {
                send(ReplayStep::Kind::Release, modifier);
            }
        }
    }

    void press(PlatformKey key) {
        if (!isModifier(key)) {
            matchModifiers();
        }
        // Held by the keyboard, or by our device: the press needs it up in both.
        if (!replay_.repeatsHeldKeys && (server_.count(key) > 0 || injector_.count(key) > 0)) {
            send(ReplayStep::Kind::Release, key);
        }
        send(ReplayStep::Kind::Press, key);
        menuAlone_ = isMenu(key) || (menuAlone_ && isModifier(key));
    }

    void release(PlatformKey key) {
        // The window never saw it go down (it was the hotkey's): it need not see it go up.
        if (window_.count(key) == 0) {
            if (server_.count(key) > 0 || injector_.count(key) > 0) {
                send(ReplayStep::Kind::Release, key);
            }
            return;
        }
        if (!isModifier(key)) {
            matchModifiers();
        }
        if (server_.count(key) == 0) {
            // Let go meanwhile, and the system takes no release of a key it holds up: a
            // modifier goes down again for it. A character key would type its character twice:
            // the window goes without that release, as it does when a key is let go while
            // another program holds the keyboard.
            if (!isModifier(key)) {
                window_.erase(key);
                return;
            }
            press(key);
        }
        if (isMenu(key) && menuAlone_) {
            tapNeutral();
        }
        send(ReplayStep::Kind::Release, key);
    }

    bool comesLater(PlatformKey key) const {
        return std::any_of(
            replay_.log.begin() + static_cast<std::ptrdiff_t>(next_) + 1, replay_.log.end(),
            [&](const LoggedKey& entry) { return !entry.typesText && entry.key == key; });
    }

    void typeText() {
        std::vector<PlatformKey> held;
        for (const PlatformKey key : window_) {
            if (isModifier(key)) {
                held.push_back(key);
            }
        }
        for (const PlatformKey key : held) {
            release(key);
        }
        // The text comes with no modifier at all, those the window has not seen included.
        for (const PlatformKey key : replay_.modifierKeys) {
            if (server_.count(key) > 0) {
                release(key);
            }
        }
        steps_.push_back({ReplayStep::Kind::TypeText, 0});
        menuAlone_ = false;
        // Modifiers the user let go right after the hotkey, before any other key: they are up
        // already, and their releases need no second press.
        std::set<PlatformKey> letGo;
        for (std::size_t index = next_ + 1; index < replay_.log.size(); ++index) {
            const LoggedKey& entry = replay_.log[index];
            if (entry.typesText || entry.down || !isModifier(entry.key)) {
                break;
            }
            if (std::find(held.begin(), held.end(), entry.key) != held.end()) {
                letGo.insert(entry.key);
                skipped_.insert(index);
            }
        }
        for (const PlatformKey key : held) {
            if (letGo.count(key) == 0 &&
                (!replay_.heldAfterText || replay_.heldAfterText->count(key) > 0 ||
                 comesLater(key))) {
                press(key);
            }
        }
    }

    const KeyReplay& replay_;
    std::set<PlatformKey> window_;
    std::set<PlatformKey> server_;
    std::set<PlatformKey> injector_;
    bool menuAlone_ = false;         // a menu key went down and no other key since
    std::size_t next_ = 0;           // the log entry being played
    std::set<std::size_t> skipped_;  // entries played already
    std::vector<ReplayStep> steps_;
};

}  // namespace

std::size_t playableLength(const std::vector<LoggedKey>& log,
                           const std::set<PlatformKey>& modifierKeys) {
    std::set<PlatformKey> open;  // keys pressed in the log whose release has not come yet
    std::size_t length = 0;
    for (std::size_t index = 0; index < log.size(); ++index) {
        const LoggedKey& entry = log[index];
        if (!entry.typesText && modifierKeys.count(entry.key) == 0) {
            if (entry.down) {
                open.insert(entry.key);
            } else {
                open.erase(entry.key);
            }
        }
        if (open.empty()) {
            length = index + 1;
        }
    }
    return length;
}

std::vector<ReplayStep> planKeyReplay(const KeyReplay& replay,
                                      std::set<PlatformKey>* windowDownAfter,
                                      std::set<PlatformKey>* serverDownAfter) {
    ReplayPlanner planner(replay);
    std::vector<ReplayStep> steps = planner.plan();
    if (windowDownAfter != nullptr) {
        *windowDownAfter = planner.windowDown();
    }
    if (serverDownAfter != nullptr) {
        *serverDownAfter = planner.serverDown();
    }
    return steps;
}

}  // namespace zelvar::listener

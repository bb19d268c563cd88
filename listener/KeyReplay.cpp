#include "KeyReplay.h"

namespace zelvar::listener {
namespace {

class ReplayPlanner {
public:
    explicit ReplayPlanner(const KeyReplay& replay)
        : replay_(replay), window_(replay.windowDown), server_(replay.serverDown) {
        for (const PlatformKey key : window_) {
            menuAlone_ = menuAlone_ || replay_.menuKeys.count(key) > 0;
        }
    }

    std::vector<ReplayStep> plan() {
        for (const LoggedKey& entry : replay_.log) {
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

private:
    bool isMenu(PlatformKey key) const { return replay_.menuKeys.count(key) > 0; }

    void send(ReplayStep::Kind kind, PlatformKey key) {
        steps_.push_back({kind, key});
        if (kind == ReplayStep::Kind::Press) {
            server_.insert(key);
            window_.insert(key);
        } else if (kind == ReplayStep::Kind::Release) {
            server_.erase(key);
            window_.erase(key);
        }
    }

    void tapNeutral() {
        if (replay_.neutralKey != 0) {
            steps_.push_back({ReplayStep::Kind::Press, replay_.neutralKey});
            steps_.push_back({ReplayStep::Kind::Release, replay_.neutralKey});
        }
        menuAlone_ = false;
    }

    void press(PlatformKey key) {
        if (server_.count(key) > 0) {
            send(ReplayStep::Kind::Release, key);  // held by the keyboard: the press needs it up
        }
        send(ReplayStep::Kind::Press, key);
        menuAlone_ = isMenu(key) || (menuAlone_ && replay_.modifierKeys.count(key) > 0);
    }

    void release(PlatformKey key) {
        if (server_.count(key) == 0) {
            send(ReplayStep::Kind::Press, key);  // let go meanwhile: the release needs it down
        }
        if (isMenu(key) && menuAlone_) {
            tapNeutral();
        }
        send(ReplayStep::Kind::Release, key);
    }

    void typeText() {
        std::vector<PlatformKey> held;
        for (const PlatformKey key : window_) {
            if (replay_.modifierKeys.count(key) > 0) {
                held.push_back(key);
            }
        }
        for (const PlatformKey key : held) {
            release(key);
        }
        steps_.push_back({ReplayStep::Kind::TypeText, 0});
        menuAlone_ = false;
        for (const PlatformKey key : held) {
            press(key);
        }
    }

    const KeyReplay& replay_;
    std::set<PlatformKey> window_;
    std::set<PlatformKey> server_;
    bool menuAlone_ = false;  // a menu key went down and no other key since
    std::vector<ReplayStep> steps_;
};

}  // namespace

std::vector<ReplayStep> planKeyReplay(const KeyReplay& replay) {
    return ReplayPlanner(replay).plan();
}

}  // namespace zelvar::listener

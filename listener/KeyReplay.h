#pragma once

#include <set>
#include <vector>

#include "KeyMatcher.h"

namespace zelvar::listener {

// One entry of what the user typed while the listener held the keyboard: a key event that
// belongs to the focused window, or the hotkey firing (where the text is typed).
struct LoggedKey {
    PlatformKey key = 0;
    bool down = false;
    bool typesText = false;

    friend bool operator==(const LoggedKey&, const LoggedKey&) = default;
};

// One key event to send, or the text to type.
struct ReplayStep {
    enum class Kind { Press, Release, TypeText };
    Kind kind;
    PlatformKey key = 0;

    friend bool operator==(const ReplayStep&, const ReplayStep&) = default;
};

struct KeyReplay {
    std::set<PlatformKey> windowDown;  // the keys the focused window has seen go down and not up
    std::set<PlatformKey> serverDown;  // the keys the system holds down, whoever pressed them
    std::vector<LoggedKey> log;
    std::set<PlatformKey> modifierKeys;  // let go before the text is typed, pressed again after
    std::set<PlatformKey> menuKeys;      // Alt and Super: a press and release alone opens a menu
    PlatformKey neutralKey = 0;          // a key without symbols; 0 when there is none
};

// The key events that give the focused window what the user typed, in the order it was typed,
// with the text where the hotkey fired: held modifiers go up before the text and down again after
// it. The system takes a press only of a key it holds up and a release only of one it holds
// down, so each event is made acceptable first (a key held by the keyboard is let go before it
// is pressed for the window). A menu key never goes down and up with nothing between.
std::vector<ReplayStep> planKeyReplay(const KeyReplay& replay);

}  // namespace zelvar::listener

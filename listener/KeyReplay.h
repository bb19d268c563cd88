#pragma once

#include <optional>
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
    std::set<PlatformKey> windowDown;    // the keys the focused window has seen go down and not up
    std::set<PlatformKey> serverDown;    // the keys the system holds down, whoever pressed them
    std::set<PlatformKey> injectorDown;  // the keys our own key events hold down there
    std::vector<LoggedKey> log;
    std::set<PlatformKey> modifierKeys;  // let go before the text is typed, pressed again after
    std::set<PlatformKey> menuKeys;      // Alt and Super: a press and release alone opens a menu
    PlatformKey neutralKey = 0;          // a key that does nothing; 0 when there is none
    // The system takes a press of a key it holds down as that key's auto-repeat (Windows), so a
    // repeat goes as it came; otherwise the key is let go first.
    bool repeatsHeldKeys = false;
    // The modifiers the user's keyboard holds once the text is out, when known: only those go
    // down again after it (and those the log lets go later).
    std::optional<std::set<PlatformKey>> heldAfterText;
};

// How much of the log can go to the window while the keyboard is still ours: the longest part
// in which every key pressed, other than a modifier, is also let go. A release left for a later
// replay would need a second press there (the keyboard lets the key go under our grab, and the
// system takes no release of a key it holds up), and the window would type the character twice:
// keys rolled over each other go together, once the last of them is up.
std::size_t playableLength(const std::vector<LoggedKey>& log,
                           const std::set<PlatformKey>& modifierKeys);

// The key events that give the focused window what the user typed, in the order it was typed,
// with the text where the hotkey fired: held modifiers go up before the text and down again after
// it. The system takes a press only of a key it holds up, and of one our own device holds up,
// and a release only of one it holds down, so each event is made acceptable first (a key held
// by the keyboard is let go before it is pressed for the window). A menu key never goes down and
// up with nothing between.
// `windowDownAfter` and `serverDownAfter`, when given, get the keys the focused window and the
// system hold once the steps are out.
std::vector<ReplayStep> planKeyReplay(const KeyReplay& replay,
                                      std::set<PlatformKey>* windowDownAfter = nullptr,
                                      std::set<PlatformKey>* serverDownAfter = nullptr);

}  // namespace zelvar::listener

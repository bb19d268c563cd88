// The key session with no display: what the focused window gets from the user's key events, the
// keys in the order they came and ß where the hotkey fired, for sequences of events and for
// typist models over a real text. The window is a model of one on a US keyboard that takes key
// events as an X server does: a press only of a key it holds up, a release only of one it holds.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "HotkeyCombination.h"
#include "KeySession.h"
#include "TypistModel.h"

namespace zelvar::listener {
namespace {

using state::CharacterKey;
using state::Key;
using state::ModifierKey;

constexpr PlatformKey kCtrl = 37, kShift = 50, kAlt = 64, kSuper = 133, kNeutral = 255;

// The typist model's names (X11's), and the short ones of the tables.
PlatformKey codeOf(const std::string& name) {
    static const std::map<std::string, PlatformKey> named = {
        {"Control_L", kCtrl}, {"ctrl", kCtrl}, {"Shift_L", kShift}, {"shift", kShift},
        {"Alt_L", kAlt},      {"alt", kAlt},   {"super", kSuper},   {"N", kNeutral},
        {"space", 65},        {"comma", 59},   {"period", 60}};
    if (const auto found = named.find(name); found != named.end()) {
        return found->second;
    }
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        return 100 + static_cast<PlatformKey>(name[0] - 'a');
    }
    throw std::invalid_argument("no key named " + name);
}

std::string nameOf(PlatformKey key) {
    for (const char* name : {"ctrl", "shift", "alt", "super", "N", "space", "comma", "period"}) {
        if (codeOf(name) == key) {
            return name;
        }
    }
    return std::string(1, static_cast<char>('a' + (key - 100)));
}

std::vector<PlatformKeyLocation> locateOnUsKeyboard(const Key& key) {
    if (const auto* modifier = std::get_if<ModifierKey>(&key)) {
        switch (*modifier) {
            case ModifierKey::Ctrl:
                return {{kCtrl}};
            case ModifierKey::Shift:
                return {{kShift}};
            case ModifierKey::Alt:
                return {{kAlt}};
            case ModifierKey::Meta:
                return {{kSuper}};
        }
    }
    const char32_t character = std::get<CharacterKey>(key).character;
    return {{codeOf(std::string(1, static_cast<char>(character)))}};
}

KeySession sessionFor(const std::string& hotkey, bool repeatsHeldKeys = false) {
    return KeySession(
        planKeyMatcher(planHotkeyTriggers(parseHotkeyCombination(hotkey)), locateOnUsKeyboard),
        SessionKeys{{kCtrl, kShift, kAlt, kSuper}, {kAlt, kSuper}, kNeutral, repeatsHeldKeys});
}

// The system's keyboard and the focused window: the key events the system takes, and what the
// window types from those it gets. A press is taken only of a key the system holds up, a release
// only of one it holds down (as an X server does; Windows takes a held key's press as a repeat).
// A letter with Control or Alt down is a shortcut ("<^s>"), and Alt let go with no other key
// since it went down opens the menu ("<menu>").
class WindowModel final : public KeyOutput {
public:
    enum class Route {
        // The user's keyboard is held apart while the session holds it: the system's keys are
        // those the window was given.
        KeyboardApart,
        // The keyboard is held as a whole (X11's core grab): the system takes the user's keys
        // as they come, whoever gets them.
        WholeKeyboard,
    };

    explicit WindowModel(Route route = Route::KeyboardApart, bool takesRepeats = false)
        : route_(route), takesRepeats_(takesRepeats) {}

    // A key of the user's: it reaches the window, or the session only.
    void user(PlatformKey key, bool down, bool reachesWindow) {
        if (reachesWindow) {
            send(key, down);
        } else if (route_ == Route::WholeKeyboard) {
            take(key, down);
        }
    }

    void send(PlatformKey key, bool down) override {
        if (!take(key, down)) {
            return;
        }
        events_ += (events_.empty() ? "" : " ") + std::string(down ? "+" : "-") + nameOf(key);
        if (!down) {
            if (key == kAlt && altAlone_) {
                text_ += "<menu>";
            }
            altAlone_ = false;
            return;
        }
        altAlone_ = key == kAlt || (altAlone_ && (key == kCtrl || key == kShift));
        if (key == kCtrl || key == kShift || key == kAlt || key == kSuper || key == kNeutral) {
            return;
        }
        const std::string name = nameOf(key);
        const char typed = name == "space"       ? ' '
                           : name == "comma"     ? ','
                           : name == "period"    ? '.'
                           : held_.count(kShift) ? static_cast<char>(name[0] - 'a' + 'A')
                                                 : name[0];
        text_ += shortcut() ? "<^" + std::string(1, typed) + ">" : std::string(1, typed);
    }
    void typeText() override {
        events_ += events_.empty() ? "ß" : " ß";
        text_ += shortcut() ? "<^ß>" : "\xC3\x9F";
        altAlone_ = false;
    }

    const std::string& events() const { return events_; }
    const std::string& text() const { return text_; }
    // The keys the system holds.
    const std::set<PlatformKey>& held() const { return held_; }

private:
    bool take(PlatformKey key, bool down) {
        if (down ? held_.count(key) > 0 && !takesRepeats_ : held_.count(key) == 0) {
            return false;
        }
        if (down) {
            held_.insert(key);
        } else {
            held_.erase(key);
        }
        return true;
    }
    bool shortcut() const { return held_.count(kCtrl) > 0 || held_.count(kAlt) > 0; }

    Route route_;
    bool takesRepeats_;
    std::set<PlatformKey> held_;
    bool altAlone_ = false;
    std::string events_;
    std::string text_;
};

// What the system holds, for a replay.
SystemKeys systemOf(const WindowModel& window) {
    return {window.held(), {}, std::nullopt};
}

// A keyboard layer in small: each event goes to the session; one that passes while the session
// does not hold the keyboard reaches the window as it came, and a held-back press goes on at
// once with the event that broke it; "|" plays what the log can give.
void feed(KeySession& session, WindowModel& window, const std::string& events) {
    std::istringstream in(events);
    for (std::string event; in >> event;) {
        if (event == "|") {
            session.play(session.playableLength(), systemOf(window), window);
            continue;
        }
        const PlatformKey key = codeOf(event.substr(1));
        const bool down = event[0] == '+';
        const bool waiting = session.holding() || !session.log().empty();
        const KeyDecision decision = session.onKey(key, down);
        window.user(key, down, decision.verdict == KeyVerdict::Pass && !waiting);
        if (decision.verdict == KeyVerdict::PassHeldBackFirst && !waiting) {
            session.play(session.log().size(), systemOf(window), window);
        }
    }
}

struct SessionCase {
    std::string name;
    std::string hotkey;
    std::string events;
    std::string window;  // the events the window took
    std::string text;    // what it typed
};

void PrintTo(const SessionCase& session, std::ostream* out) {
    *out << session.name;
}

class Sessions : public ::testing::TestWithParam<SessionCase> {};

TEST_P(Sessions, GiveTheWindowTheKeysInOrderWithTheTextWhereTheHotkeyFired) {
    KeySession session = sessionFor(GetParam().hotkey);
    WindowModel window;
    feed(session, window, GetParam().events);
    EXPECT_EQ(window.events(), GetParam().window);
    EXPECT_EQ(window.text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sessions,
    ::testing::Values(
        // Before a fire the keys pass as they come; after it they wait for the text.
        SessionCase{"KeysAfterTheHotkeyWaitForTheText", "ctrl + alt + s",
                    "+a -a +ctrl +alt +s +b -s -b -alt -ctrl |",
                    "+a -a +ctrl +alt -ctrl +N -N -alt ß +ctrl +alt +b -b -alt -ctrl",
                    "a\xC3\x9F<^b>"},
        // The modifiers let go right after the hotkey: the keys after it come plain.
        SessionCase{"ModifiersLetGoFirst", "ctrl + alt + s", "+ctrl +alt +s -s -alt -ctrl +b -b |",
                    "+ctrl +alt -ctrl +N -N -alt ß +b -b",
                    "\xC3\x9F"
                    "b"},
        // Keys rolled over each other after the hotkey go together once the last is up, each
        // typed once.
        SessionCase{"RolledOverAfterTheHotkey", "ctrl + alt + s",
                    "+ctrl +alt +s -alt -ctrl +l | -s +i | -l +c | -i +h | -c -h |",
                    "+ctrl +alt -ctrl +N -N -alt ß +l +i -l +c -i +h -c -h",
                    "\xC3\x9Fl"
                    "ich"},
        // A press that may start a hotkey of two keys waits; the next key says it did not, and
        // both go on in their order.
        SessionCase{"HeldBackPressGoesFirst", "ctrl + a + b", "+ctrl +a +c -c -a -ctrl",
                    "+ctrl +a +c -c -a -ctrl", "<^a><^c>"},
        SessionCase{"TwoKeysFire", "ctrl + a + b", "+ctrl +a +b -b -a -ctrl |", "+ctrl -ctrl ß",
                    "\xC3\x9F"},
        // Alt let go alone after the text still opens no menu, in a later replay too.
        SessionCase{"AltAloneAfterTheText", "alt + s", "+alt +s -s | -alt |",
                    "+alt +N -N -alt ß +alt +N -N +N -N -alt", "\xC3\x9F"}),
    [](const auto& info) { return info.param.name; });

// Windows sends a held key's repeats as presses, and takes them as such: they go on as they
// came, with no release between that would let Alt go alone.
TEST(KeySession, RepeatsOfHeldModifiersGoOnAsRepeatsWhereTheSystemTakesThem) {
    KeySession session = sessionFor("ctrl + alt + s", true);
    WindowModel window(WindowModel::Route::KeyboardApart, true);
    feed(session, window, "+ctrl +alt +s +ctrl +alt +ctrl | -s -alt -ctrl |");
    EXPECT_EQ(window.events(),
              "+ctrl +alt -ctrl +N -N -alt ß +ctrl +alt +ctrl +alt +ctrl +N -N +N -N -alt -ctrl");
    EXPECT_EQ(window.text(), "\xC3\x9F");
}

// A typing given up leaves the text out of the log; when it comes after all, it goes first, and a
// fired modifier goes down after it, since its release is the window's.
TEST(KeySession, TextComesFirstAndAFiredModifierGoesDownAfterIt) {
    KeySession session = sessionFor("ctrl + shift");
    WindowModel window;
    feed(session, window, "+ctrl +shift +b");
    session.dropText();
    session.textFirst();
    session.pressAfterText({kShift});
    session.play(session.lengthBeforeNextText(), systemOf(window), window);
    EXPECT_EQ(window.events(), "+ctrl -ctrl ß +ctrl +shift +b");
}

// A typing given up: what was logged still goes first, and what comes meanwhile waits behind it.
TEST(KeySession, KeysAfterAGivenUpTypingWaitBehindTheLoggedOnes) {
    KeySession session = sessionFor("ctrl + alt + s");
    WindowModel window;
    feed(session, window, "+ctrl +alt +s -s -alt -ctrl +b");
    session.stopHolding();
    session.dropText();
    feed(session, window, "-b +c");
    session.play(session.log().size(), systemOf(window), window);
    feed(session, window, "-c");
    EXPECT_EQ(window.events(), "+ctrl +alt +N -N -alt -ctrl +b -b +c -c");
}

// Typist models over a real text, as a keyboard layer that holds the keyboard from a fire until
// the hotkey's keys and the keys typed meanwhile are up would run it, the listener running at
// once or only now and then (held up, or given the cores last): the window types the text, and
// holds no key at the end.
struct TypistCase {
    WindowModel::Route route;
    int wordsPerMinute;
    unsigned seed;
    int playEvery;  // the layer runs after every this many events
};

void PrintTo(const TypistCase& typist, std::ostream* out) {
    *out << (typist.route == WindowModel::Route::WholeKeyboard ? "whole keyboard, " : "")
         << typist.wordsPerMinute << " wpm, seed " << typist.seed << ", every " << typist.playEvery;
}

class Typists : public ::testing::TestWithParam<TypistCase> {};

const std::string kText =
    "Die Straße war nass, und die Leute aßen süße Brezeln. Schließlich kam der Bus, "
    "und alle stiegen ein. Draußen fiel der Regen auf die Gassen, groß und schwer.";

std::string withoutUmlauts(std::string text) {
    for (const auto& [from, to] : {std::pair{"\xC3\xBC", "ue"}}) {
        for (std::size_t at; (at = text.find(from)) != std::string::npos;) {
            text.replace(at, 2, to);
        }
    }
    return text;
}

TEST_P(Typists, TheWindowTypesTheText) {
    const std::string text = withoutUmlauts(kText);
    testing::TypistModel typist(GetParam().wordsPerMinute, GetParam().seed);
    const std::vector<testing::TypistStroke> strokes = typist.type(text, "s");
    KeySession session = sessionFor("ctrl + alt + s");
    WindowModel window(GetParam().route);
    int sinceRun = 0;
    const auto run = [&] {
        sinceRun = 0;
        session.play(session.playableLength(), systemOf(window), window);
        if (session.log().empty() && session.matcher().swallowed().empty() &&
            !session.matcher().heldBack()) {
            session.stopHolding();
        }
    };
    for (const testing::TypistStroke& stroke : strokes) {
        const PlatformKey key = codeOf(stroke.key);
        const bool waiting = session.holding() || !session.log().empty();
        const KeyDecision decision = session.onKey(key, stroke.down);
        window.user(key, stroke.down, decision.verdict == KeyVerdict::Pass && !waiting);
        if (decision.verdict == KeyVerdict::PassHeldBackFirst && !waiting) {
            session.play(session.log().size(), systemOf(window), window);
        }
        if (session.holding() && ++sinceRun >= GetParam().playEvery) {
            run();
        }
    }
    run();
    EXPECT_EQ(window.text(), text);
    EXPECT_EQ(window.held(), std::set<PlatformKey>{});
    EXPECT_TRUE(session.log().empty());
}

INSTANTIATE_TEST_SUITE_P(Rhythms, Typists, ::testing::ValuesIn([] {
                             std::vector<TypistCase> cases;
                             for (const auto route : {WindowModel::Route::KeyboardApart,
                                                      WindowModel::Route::WholeKeyboard}) {
                                 for (const int wpm : {40, 90, 140}) {
                                     for (const unsigned seed : {1u, 2u, 3u}) {
                                         for (const int every : {1, 3, 17}) {
                                             cases.push_back({route, wpm, seed, every});
                                         }
                                     }
                                 }
                             }
                             return cases;
                         }()));

}  // namespace
}  // namespace zelvar::listener

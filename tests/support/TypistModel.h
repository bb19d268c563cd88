#pragma once

#include <random>
#include <string>
#include <vector>

namespace zelvar::testing {

// One key going down or up, the key named as X11 names its symbol on a US keyboard ("a",
// "Shift_L", "space").
struct TypistStroke {
    std::string key;
    bool down = false;

    friend bool operator==(const TypistStroke&, const TypistStroke&) = default;
};

// A person typing a text at a speed of their own: each key held for a while, the next one often
// pressed before the last is up (the faster, the more often), capitals with Shift, and ß through
// the hotkey Control + Alt + a key. Modifiers are up before the next key goes down, as they must
// be for the text to come out as meant. Seeded, so a failing run can be typed again.
class TypistModel {
public:
    TypistModel(int wordsPerMinute, unsigned seed);

    // The key events that type `text` (UTF-8: ASCII letters, space, comma, full stop and ß), in
    // the order the keyboard sends them.
    std::vector<TypistStroke> type(const std::string& text, const std::string& sharpSKey);

    // Of the keys pressed in the last text, the share pressed while another key was still down.
    double rolledOverShare() const { return rolledOverShare_; }

private:
    double uniform(double low, double high);

    double meanInterval_;  // between two characters, in milliseconds
    std::mt19937 random_;
    double rolledOverShare_ = 0;
};

}  // namespace zelvar::testing

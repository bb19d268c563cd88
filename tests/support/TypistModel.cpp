/*
 * Turns a text into the key events of a person typing it. Each character goes on a timeline in
 * milliseconds, with random gaps, hold times and modifier leads, and the events are then sorted,
 * since a key's release often falls after the next key's press. The result keeps the order and
 * drops the times. All draws come from one generator, so repeating a run needs a new object with
 * the same seed and the same calls.
 */
#include "TypistModel.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace zelvar::testing {
namespace {

struct TimedStroke {
    double at;
    TypistStroke stroke;
};

bool isModifier(const std::string& key) {
    return key == "Shift_L" || key == "Control_L" || key == "Alt_L";
}

std::string keyOf(char character) {
    switch (character) {
        case ' ':
            return "space";
        case ',':
            return "comma";
        case '.':
            return "period";
        default:
            break;
    }
    // Setting bit 0x20 makes a capital small ('A' 0x41 becomes 'a' 0x61), so both cases name one
    // key; a digit stays below 'a' and throws.
    const char lower = static_cast<char>(character | 0x20);
    if (lower < 'a' || lower > 'z') {
        throw std::invalid_argument(std::string("no key for '") + character + "'");
    }
    return std::string(1, lower);
}

}  // namespace

// A word is five characters: 40 wpm is a character every 300 ms.
TypistModel::TypistModel(int wordsPerMinute, unsigned seed)
    : meanInterval_(12000.0 / wordsPerMinute), random_(seed) {}

double TypistModel::uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
}

std::vector<TypistStroke> TypistModel::type(const std::string& text, const std::string& sharpSKey) {
    std::vector<TimedStroke> timeline;
    std::map<std::string, double> releasedAt;
    double time = 0;
    double lastPress = -1000;
    double modifiersUpAt = -1000;
    const auto add = [&](double at, const std::string& key, bool down) {
        timeline.push_back({at, {key, down}});
        if (!down) {
            releasedAt[key] = at;
        }
    };
    for (std::size_t index = 0; index < text.size(); ++index) {
        // ß is two bytes in UTF-8; a lone last byte does not match, as compare() stops at the end
        // of the text.
        const bool sharpS = text.compare(index, 2, "\xC3\x9F") == 0;
        const std::string key = sharpS ? sharpSKey : keyOf(text[index]);
        const bool capital = !sharpS && text[index] >= 'A' && text[index] <= 'Z';
        index += sharpS ? 1 : 0;

        time += meanInterval_ * uniform(0.6, 1.4);
        // Modifiers go down after the last key's press, and after the last modifiers are up.
        const double lead = sharpS || capital ? 60.0 : 1.0;
        // Shift goes down at most 55 ms before its key, so a lead of 60 keeps it at least 5 ms
        // clear of the last press and the last modifiers. A repeated key must be up first:
        // released at 420, it goes down again at 425 or later.
        const double earliest = std::max({lastPress + lead, modifiersUpAt + lead,
                                          releasedAt.count(key) ? releasedAt[key] + 5.0 : -1000.0});
        const double press = std::max(time, earliest);
        const double release = press + uniform(80, 140);
        if (sharpS) {
            // Control leads by at least 30 ms and Alt follows it within 25, so both are down 5 ms
            // or more before the key.
            const double control = press - uniform(30, 55);
            add(control, "Control_L", true);
            add(control + uniform(5, 25), "Alt_L", true);
            const double altUp = press + uniform(30, 90);
            const double controlUp = press + uniform(30, 90);
            add(altUp, "Alt_L", false);
            add(controlUp, "Control_L", false);
            modifiersUpAt = std::max(altUp, controlUp);
        } else if (capital) {
            add(press - uniform(15, 55), "Shift_L", true);
            const double shiftUp = press + uniform(30, 120);
            add(shiftUp, "Shift_L", false);
            modifiersUpAt = shiftUp;
        }
        add(press, key, true);
        add(release, key, false);
        lastPress = press;
        time = press;
    }
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const TimedStroke& a, const TimedStroke& b) { return a.at < b.at; });

    std::vector<TypistStroke> strokes;
    std::map<std::string, bool> down;
    int presses = 0;
    int rolledOver = 0;
    for (const TimedStroke& timed : timeline) {
        const TypistStroke& stroke = timed.stroke;
        if (stroke.down && !isModifier(stroke.key)) {
            ++presses;
            // Looked up before this key is marked down, so it does not count itself; "ab" with b
            // pressed while a is held gives 1 of 2, a share of 0.5.
            rolledOver += std::any_of(down.begin(), down.end(),
                                      [](const auto& entry) {
                                          return entry.second && !isModifier(entry.first);
                                      })
                              ? 1
                              : 0;
        }
        down[stroke.key] = stroke.down;
        strokes.push_back(stroke);
    }
    rolledOverShare_ = presses > 0 ? static_cast<double>(rolledOver) / presses : 0;
    return strokes;
}

}  // namespace zelvar::testing

/*
 * Starts wev in a headless session and reads the pressed keys from its text output. from_ marks
 * where the output still of interest begins, and clear() moves it to the present end.
 * pressedKeys() parses from there anew on each call, so no list of keys is kept.
 */
#include "WevReceiver.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "Eventually.h"

namespace zelvar::testing {

using namespace std::chrono_literals;

WevReceiver::WevReceiver(const HeadlessSway& session) {
    // Its output is a pipe's, and so block-buffered, unless it is told otherwise.
    program_ = session.start({"/usr/bin/stdbuf", "-oL", "/usr/bin/wev"}, "/");
    // Keys go to the focused window, so the constructor returns only once wev has reported the
    // keyboard's enter event.
    if (!eventually(
            [&] { return program_->output().find("wl_keyboard] enter") != std::string::npos; },
            10s)) {
        throw std::runtime_error("wev got no keyboard focus: " + program_->errors());
    }
}

// A key event's line, "... key: ...; state: 1 (pressed)", is followed by "sym: NAME (...)".
std::vector<std::string> WevReceiver::pressedKeys() const {
    std::istringstream lines(program_->output().substr(from_));
    std::vector<std::string> keys;
    std::string line;
    bool pressedLine = false;
    while (std::getline(lines, line)) {
        // Tested before the flag is set for this line, so a name is taken only from the line right
        // after a press.
        if (pressedLine) {
            const std::size_t at = line.find("sym: ");
            if (at != std::string::npos) {
                std::istringstream words(line.substr(at + 5));
                std::string name;
                words >> name;
                keys.push_back(name);
            }
        }
        pressedLine = line.find("wl_keyboard] key:") != std::string::npos &&
                      line.find("(pressed)") != std::string::npos;
    }
    return keys;
}

int WevReceiver::pressed(const std::string& keysym) const {
    const std::vector<std::string> keys = pressedKeys();
    return static_cast<int>(std::count(keys.begin(), keys.end(), keysym));
}

void WevReceiver::clear() {
    from_ = program_->output().size();
}

}  // namespace zelvar::testing

#pragma once

#include "KeyMatcher.h"

namespace zelvar::listener {

// Where a key session's replay goes: the system's way of typing keys, or a test's record.
class KeyOutput {
public:
    virtual ~KeyOutput() = default;
    virtual void send(PlatformKey key, bool down) = 0;
    // The hotkey's text, where it fired.
    virtual void typeText() = 0;
};

}  // namespace zelvar::listener

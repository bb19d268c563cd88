#pragma once

#include <functional>
#include <string>
#include <vector>

#include "KeyboardLayer.h"

namespace zelvar::testing {

// A scripted keyboard: each wait plays the next scripted press (an action run at the moment of
// the press, which may rewrite state files or throw as a real layer would). With no script left,
// the wait throws, so that a listener that should have ended cannot loop forever.
class FakeKeyboard final : public listener::KeyboardLayer {
public:
    using Press = std::function<void()>;

    void script(std::vector<Press> presses) { presses_ = std::move(presses); }

    void waitForHotkey(const std::string& hotkey) override;
    void typeText(std::u32string_view text) override { typed += text; }

    std::vector<std::string> waitedFor;
    std::u32string typed;

private:
    std::vector<Press> presses_;
    std::size_t next_ = 0;
};

}  // namespace zelvar::testing

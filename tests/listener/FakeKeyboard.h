#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KeyboardLayer.h"
#include "ListenerFailure.h"

namespace zelvar::testing {

// A scripted keyboard: each wait plays the next scripted press (an action run at the moment of
// the press, which may rewrite state files or throw as a real layer would). With no script left,
// the wait throws, so that a listener that should have ended cannot loop forever.
class FakeKeyboard final : public listener::KeyboardLayer {
public:
    using Press = std::function<void()>;

    void script(std::vector<Press> presses) { presses_ = std::move(presses); }
    // Taking the hotkey fails as a real layer's would (unknown key, in use, no display).
    void refuseWith(listener::ListenerFailure failure) { refusal_ = std::move(failure); }

    void takeHotkey(const std::string& hotkey) override;
    void confirmTakeover() override;
    listener::KeyboardWake waitForHotkey() override;
    // Why each scripted wait ends, in order; a press where none is given.
    void scriptWakes(std::vector<listener::KeyboardWake> wakes) { wakes_ = std::move(wakes); }
    void typeText(std::u32string_view text) override { typed += text; }

    std::vector<std::string> taken;
    int confirmations = 0;
    int waits = 0;
    std::u32string typed;
    // Run when the takeover is confirmed, to look at the state files at that moment.
    std::function<void()> onConfirm;

private:
    std::vector<Press> presses_;
    std::vector<listener::KeyboardWake> wakes_;
    std::size_t next_ = 0;
    std::optional<listener::ListenerFailure> refusal_;
};

}  // namespace zelvar::testing

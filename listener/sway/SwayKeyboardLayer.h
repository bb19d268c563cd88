#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EndSignals.h"
#include "KeyboardLayer.h"
#include "ListenerHandover.h"
#include "SwayBindingGuard.h"
#include "SwayIpc.h"
#include "WaylandVirtualKeyboard.h"

namespace zelvar::listener {

// The keyboard of a sway session. sway owns the key bindings: the hotkey is one of them, whose
// command does nothing but name this listener, and its presses come as binding events over
// sway's IPC. The character is typed by a virtual keyboard of our own. A binding outlives the
// program that made it, so it is removed when the listener ends: by a signal too, and by a guard
// of its own when it is killed.
class SwayKeyboardLayer : public KeyboardLayer {
public:
    SwayKeyboardLayer(std::string ipcSocket, std::u32string typedCharacters);
    ~SwayKeyboardLayer() override;

    void takeHotkey(const std::string& hotkey) override;
    void confirmTakeover() override;
    KeyboardWake waitForHotkey() override;
    void typeText(std::u32string_view text) override;

private:
    void bind();
    void tell(HandoverMessage::Kind kind);
    std::optional<KeyboardWake> handle(const SwayIpc::Message& event);
    std::optional<KeyboardWake> act(const ListenerHandover::Step& step);
    bool ipcReadable();
    void release() noexcept;

    std::string ipcSocket_;
    std::u32string typedCharacters_;
    std::string processId_;
    std::vector<std::string> combinations_;  // the first names the hotkey to other listeners
    std::unique_ptr<EndSignals> endSignals_;
    std::unique_ptr<SwayIpc> ipc_;
    std::unique_ptr<WaylandVirtualKeyboard> keyboard_;
    std::unique_ptr<SwayBindingGuard> guard_;
    bool announced_ = false;  // others were told that we take the keys
    bool bound_ = false;      // our binding stands unless a taker's replaced it
    std::unique_ptr<ListenerHandover> handover_;
};

}  // namespace zelvar::listener

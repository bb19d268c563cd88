#include "SwayKeyboardLayer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "CurrentProcess.h"
#include "HotkeyCombination.h"
#include "ListenerFailure.h"
#include "SwayKeyCombination.h"

namespace zelvar::listener {
namespace {

constexpr const char* kBindingMark = "nop zelvar-listener ";

bool readable(const pollfd& polled) {
    return (polled.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace

SwayKeyboardLayer::SwayKeyboardLayer(std::string ipcSocket, std::u32string typedCharacters)
    : ipcSocket_(std::move(ipcSocket)),
      typedCharacters_(std::move(typedCharacters)),
      processId_(currentProcessIdText()) {}

SwayKeyboardLayer::~SwayKeyboardLayer() {
    release();
}

void SwayKeyboardLayer::takeHotkey(const std::string& hotkey) {
    combinations_ = swayKeyCombinations(parseHotkeyCombination(hotkey));
    handover_ = std::make_unique<ListenerHandover>(processId_, combinations_.front());
    // From here on a polite end removes what we bind.
    endSignals_ = std::make_unique<EndSignals>();
    ipc_ = std::make_unique<SwayIpc>(ipcSocket_);
    keyboard_ = std::make_unique<WaylandVirtualKeyboard>(typedCharacters_);
    ipc_->subscribe({"binding", "tick", "shutdown"});
    guard_ = std::make_unique<SwayBindingGuard>(ipcSocket_, combinations_, processId_);
    // Told before the binding replaces theirs: an older listener watches us from then on, and
    // binds its keys again should we end before we listen, however we end.
    tell(HandoverMessage::Kind::Take);
    announced_ = true;
    bind();
}

void SwayKeyboardLayer::confirmTakeover() {
    tell(HandoverMessage::Kind::Confirm);
}

void SwayKeyboardLayer::bind() {
    std::string commands;
    for (const std::string& combination : combinations_) {
        commands += "bindsym --no-repeat " + combination + " " + kBindingMark + processId_ + ";";
    }
    const std::vector<std::string> errors = ipc_->runCommand(commands);
    // Bound as far as it went: what is bound is removed at the end.
    bound_ = true;
    if (!errors.empty()) {
        throw ListenerFailure(
            kUnknownKeyName,
            "sway cannot bind " + quotedForReport(combinations_.front()) + ": " + errors.front());
    }
}

void SwayKeyboardLayer::tell(HandoverMessage::Kind kind) {
    ipc_->sendTick(handover_->message(kind));
}

bool SwayKeyboardLayer::ipcReadable() {
    pollfd polled{.fd = ipc_->descriptor(), .events = POLLIN, .revents = 0};
    return ipc_->hasQueuedEvent() || (poll(&polled, 1, 0) > 0 && readable(polled));
}

KeyboardWake SwayKeyboardLayer::waitForHotkey() {
    while (true) {
        if (!ipc_->hasQueuedEvent()) {
            std::vector<pollfd> watched = {
                {.fd = ipc_->descriptor(), .events = POLLIN, .revents = 0},
                {.fd = endSignals_->descriptor(), .events = POLLIN, .revents = 0},
                {.fd = keyboard_->descriptor(), .events = POLLIN, .revents = 0},
            };
            for (const int taker : handover_->takerDescriptors()) {
                watched.push_back({.fd = taker, .events = POLLIN, .revents = 0});
            }
            if (poll(watched.data(), watched.size(), -1) < 0) {
                continue;  // a signal we do not watch
            }
            if (readable(watched[1])) {
                if (const int signal = endSignals_->take(); signal != 0) {
                    release();
                    EndSignals::endBy(signal);
                }
            }
            // What sway says first: a taker that ended after it let go has said so there, and
            // when sway ends, its IPC connection says so before the Wayland one is read.
            if (!readable(watched[0])) {
                if (readable(watched[2])) {
                    try {
                        keyboard_->dispatch();
                    } catch (const ListenerFailure&) {
                        bound_ = false;  // sway's bindings end with it
                        throw ListenerFailure(kDisplayLost, "sway has ended");
                    }
                }
                for (std::size_t index = 3; index < watched.size(); ++index) {
                    if (readable(watched[index])) {
                        if (auto wake = act(handover_->onTakerEnded(index - 3, bound_))) {
                            return *wake;
                        }
                        break;  // the list has changed
                    }
                }
                continue;
            }
        }
        if (auto wake = handle(ipc_->nextEvent())) {
            return *wake;
        }
    }
}

std::optional<KeyboardWake> SwayKeyboardLayer::handle(const SwayIpc::Message& event) {
    if (event.type == SwayIpc::kShutdownEvent) {
        bound_ = false;  // sway's bindings end with it
        throw ListenerFailure(kDisplayLost, "sway has ended");
    }
    if (event.type == SwayIpc::kBindingEvent) {
        if (SwayIpc::bindingCommand(event) == kBindingMark + processId_) {
            return KeyboardWake{KeyboardWake::Reason::Pressed, {}};
        }
        return std::nullopt;
    }
    const std::optional<std::string> payload = SwayIpc::tickPayload(event);
    return payload ? act(handover_->onMessage(*payload, bound_)) : std::nullopt;
}

std::optional<KeyboardWake> SwayKeyboardLayer::act(const ListenerHandover::Step& step) {
    if (step.bindingGone) {
        bound_ = false;
    }
    if (step.bindAgain) {
        bind();
    }
    return step.wake;
}

void SwayKeyboardLayer::typeText(std::u32string_view text) {
    keyboard_->type(text);
}

// sway keeps a binding until it is removed: ours goes with us, unless a newer listener's has
// replaced it. Whoever holds the keys after us hears that we let go, and binds them again should
// our removal have met their binding.
void SwayKeyboardLayer::release() noexcept {
    if (!ipc_) {
        return;
    }
    try {
        while (ipcReadable()) {
            handle(ipc_->nextEvent());
        }
    } catch (...) {
        // What sway said last cannot change what is ours to undo.
    }
    try {
        if (bound_ && !handover_->hasTakers()) {
            ipc_->runCommand(swayUnbindCommands(combinations_));
        }
        bound_ = false;
        if (announced_) {
            tell(HandoverMessage::Kind::Leave);
            announced_ = false;
        }
    } catch (...) {
        // sway has gone, and its bindings with it.
    }
    if (guard_) {
        guard_->dismiss();
    }
}

}  // namespace zelvar::listener

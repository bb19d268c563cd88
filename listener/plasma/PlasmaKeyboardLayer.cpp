#include "PlasmaKeyboardLayer.h"

#include <poll.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>

#include "CurrentProcess.h"
#include "HotkeyCombination.h"
#include "ListenerFailure.h"
#include "ListenerRemarks.h"
#include "PlasmaShortcutTriggers.h"
#include "StatePaths.h"
#include "TextFile.h"

namespace zelvar::listener {
namespace {

// The program's name to the portal: its desktop file's.
constexpr const char* kApplicationId = "org.zelvar.hotkey";

bool readable(const pollfd& polled) {
    return (polled.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

std::string shortcutId(std::size_t index) {
    return index == 0 ? "type-sharp-s" : "type-sharp-s-" + std::to_string(index + 1);
}

}  // namespace

PlasmaKeyboardLayer::PlasmaKeyboardLayer(std::u32string typedCharacters, ReportLines& reports)
    : typedCharacters_(std::move(typedCharacters)),
      reports_(reports),
      processId_(currentProcessIdText()) {}

PlasmaKeyboardLayer::~PlasmaKeyboardLayer() {
    release();
}

void PlasmaKeyboardLayer::takeHotkey(const std::string& hotkey) {
    triggers_ = plasmaShortcutTriggers(parseHotkeyCombination(hotkey), hotkey);
    handover_ = std::make_unique<ListenerHandover>(processId_, triggers_.front());
    // From here on a polite end lets go of what we bind.
    endSignals_ = std::make_unique<EndSignals>();
    portal_ = std::make_unique<DesktopPortal>(kApplicationId);
    // The keyboard first: the user may have to allow it, and a listener that cannot type takes
    // no keys from an older one.
    openKeyboard();
    // Told before the binding becomes ours: an older listener watches us from then on, and binds
    // its keys again should we end before we listen, however we end.
    tell(HandoverMessage::Kind::Take);
    announced_ = true;
    bind();
}

// The user's leave to type, asked the first time, is kept in the state folder for the next.
void PlasmaKeyboardLayer::openKeyboard() {
    const state::FileReadResult stored = state::readWholeFile(state::kRemoteDesktopTokenPath);
    const std::string token = stored.content.value_or("");
    const std::string next = portal_->openKeyboard(token);
    keyboardOpen_ = true;
    if (next != token) {
        // Without it the user is asked again next time, and nothing else is lost.
        state::writeWholeFile(state::kRemoteDesktopTokenPath, next);
    }
}

void PlasmaKeyboardLayer::confirmTakeover() {
    tell(HandoverMessage::Kind::Confirm);
}

void PlasmaKeyboardLayer::bind() {
    bound_ = true;
    std::vector<DesktopPortal::Shortcut> shortcuts;
    for (std::size_t index = 0; index < triggers_.size(); ++index) {
        shortcuts.push_back({shortcutId(index), "Type \u00DF", triggers_[index]});
    }
    portal_->bindShortcuts(shortcuts);
}

void PlasmaKeyboardLayer::tell(HandoverMessage::Kind kind) {
    portal_->tell(handover_->message(kind));
}

KeyboardWake PlasmaKeyboardLayer::waitForHotkey() {
    while (true) {
        while (const std::optional<DesktopPortal::Event> event = portal_->next()) {
            if (auto wake = handle(*event)) {
                return *wake;
            }
        }
        std::vector<pollfd> watched = {
            {.fd = portal_->descriptor(), .events = POLLIN, .revents = 0},
            {.fd = endSignals_->descriptor(), .events = POLLIN, .revents = 0},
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
        // What the bus says first: a taker that ended after it let go has said so there.
        if (readable(watched[0])) {
            continue;
        }
        for (std::size_t index = 2; index < watched.size(); ++index) {
            if (readable(watched[index])) {
                if (auto wake = act(handover_->onTakerEnded(index - 2, bound_))) {
                    return *wake;
                }
                break;  // the list has changed
            }
        }
    }
}

std::optional<KeyboardWake> PlasmaKeyboardLayer::handle(const DesktopPortal::Event& event) {
    switch (event.kind) {
        case DesktopPortal::Event::Kind::Ended:
            bound_ = false;
            throw ListenerFailure(kDisplayLost, "the desktop portal has ended");
        case DesktopPortal::Event::Kind::Closed:
            bound_ = false;
            throw ListenerFailure(kDisplayLost, "the desktop portal closed the listener's session");
        case DesktopPortal::Event::Kind::Activated:
            for (std::size_t index = 0; index < triggers_.size(); ++index) {
                if (event.text == shortcutId(index)) {
                    return KeyboardWake{KeyboardWake::Reason::Pressed, {}};
                }
            }
            return std::nullopt;
        case DesktopPortal::Event::Kind::Told:
            return act(handover_->onMessage(event.text, bound_));
    }
    return std::nullopt;
}

std::optional<KeyboardWake> PlasmaKeyboardLayer::act(const ListenerHandover::Step& step) {
    if (step.bindingGone) {
        bound_ = false;
    }
    if (step.bindAgain) {
        bind();
    }
    return step.wake;
}

void PlasmaKeyboardLayer::typeText(std::u32string_view text) {
    for (const char32_t character : text) {
        const xkb_keysym_t keysym = xkb_utf32_to_keysym(character);
        portal_->pressKeysym(keysym, true);
        portal_->pressKeysym(keysym, false);
    }
}

// The portal lets go of our shortcuts with our session, which ends with the connection; whoever
// holds the keys after us hears that we let go.
void PlasmaKeyboardLayer::release() noexcept {
    if (!portal_) {
        return;
    }
    try {
        while (const std::optional<DesktopPortal::Event> event = portal_->next()) {
            handle(*event);
        }
    } catch (...) {
        // What the portal said last cannot change what is ours to undo.
    }
    try {
        if (announced_) {
            tell(HandoverMessage::Kind::Leave);
            announced_ = false;
        }
    } catch (...) {
        // The bus has gone.
    }
    bound_ = false;
    portal_.reset();
}

}  // namespace zelvar::listener

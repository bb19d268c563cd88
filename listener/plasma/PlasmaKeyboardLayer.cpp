#include "PlasmaKeyboardLayer.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>

#include "BusWait.h"
#include "CurrentProcess.h"
#include "HandoverMessage.h"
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

// Linux's key codes of each modifier of the combination, left and right.
std::vector<unsigned> modifierKeycodes(const HotkeyCombination& combination) {
    using state::ModifierKey;
    static constexpr std::array<std::pair<ModifierKey, std::array<unsigned, 2>>, 4> kKeys = {{
        {ModifierKey::Ctrl, {29, 97}},
        {ModifierKey::Alt, {56, 100}},
        {ModifierKey::Shift, {42, 54}},
        {ModifierKey::Meta, {125, 126}},
    }};
    std::vector<unsigned> keycodes;
    for (const auto& [modifier, keys] : kKeys) {
        if (std::find(combination.modifiers.begin(), combination.modifiers.end(), modifier) !=
            combination.modifiers.end()) {
            keycodes.insert(keycodes.end(), keys.begin(), keys.end());
        }
    }
    return keycodes;
}

std::string shortcutId(std::size_t index) {
    return index == 0 ? "type-sharp-s" : "type-sharp-s-" + std::to_string(index + 1);
}

}  // namespace

PlasmaKeyboardLayer::PlasmaKeyboardLayer(ReportLines& reports)
    : reports_(reports), processId_(currentProcessIdText()) {}

PlasmaKeyboardLayer::~PlasmaKeyboardLayer() {
    release();
}

void PlasmaKeyboardLayer::takeHotkey(const std::string& hotkey) {
    const HotkeyCombination combination = parseHotkeyCombination(hotkey);
    triggers_ = plasmaShortcutTriggers(combination, hotkey);
    hotkeyModifierKeys_ = modifierKeycodes(combination);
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
    if (!next.empty() && next != token) {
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
        if (const std::optional<std::size_t> taker =
                waitOnBus(portal_->descriptor(), *endSignals_, *handover_, [this] { release(); })) {
            if (auto wake = act(handover_->onTakerEnded(*taker, bound_))) {
                return *wake;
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
        case DesktopPortal::Event::Kind::Told: {
            if (const std::optional<HandoverMessage> message = HandoverMessage::read(event.text)) {
                tellers_[message->processId] = event.sender;
            }
            const ListenerHandover::Step step = handover_->onMessage(event.text, bound_);
            if (step.bindAgain && !event.sender.empty()) {
                bindOnceGone(event.sender);
                return step.wake;
            }
            return act(step);
        }
        case DesktopPortal::Event::Kind::Gone:
            if (std::erase(rebindWhenGone_, event.text) > 0 && rebindWhenGone_.empty() && bound_) {
                bind();
            }
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<KeyboardWake> PlasmaKeyboardLayer::act(const ListenerHandover::Step& step) {
    if (step.bindingGone) {
        bound_ = false;
    }
    if (step.bindAgain) {
        // A taker that ended: known by its messages, it is waited for as one that left.
        const auto teller = step.wake ? tellers_.find(step.wake->borrowerId) : tellers_.end();
        if (teller != tellers_.end() && !teller->second.empty()) {
            bound_ = true;
            bindOnceGone(teller->second);
        } else {
            bind();
        }
    }
    return step.wake;
}

// Plasma drops the binding of our program when a listener's session ends, whichever listener made
// it: the keys are bound again once the listener that let go of them has left the bus, and with
// it its session.
void PlasmaKeyboardLayer::bindOnceGone(const std::string& connection) {
    rebindWhenGone_.push_back(connection);
    portal_->watchForEnd(connection);
}

// By keysym where KWin types every one; before Plasma 6.5, by the keys of the layout in use,
// which the listener finds itself (the portal would find those of the first layout only).
void PlasmaKeyboardLayer::typeText(std::u32string_view text) {
    if (!kwin_) {
        kwin_ = std::make_unique<KWinKeyboard>();
    }
    const bool everyKeysym = kwin_->typesEveryKeysym();
    const std::optional<KWinKeyboard::Layout> layout =
        everyKeysym ? std::nullopt : kwin_->activeLayout();
    const LayoutKeys* keys = layout ? keysOf(layout) : nullptr;
    for (const char32_t character : text) {
        if (keys == nullptr) {
            letGoOfHotkeyModifiers();
            const xkb_keysym_t keysym = xkb_utf32_to_keysym(character);
            portal_->pressKeysym(keysym, true);
            portal_->pressKeysym(keysym, false);
        } else {
            typeByKey(character, keys);
        }
    }
}

// The hotkey's modifiers are still down as the press comes, and a key typed with them would be a
// shortcut, not text: they go up first, on both sides (the user's own fingers count for nothing
// once they are up for the desktop; a release of a key not down changes nothing). They are not
// pressed again: the desktop does not say whether the user still holds them, and one pressed
// again after the user let go would stay down.
void PlasmaKeyboardLayer::letGoOfHotkeyModifiers() {
    for (const unsigned keycode : hotkeyModifierKeys_) {
        portal_->pressKeycode(keycode, false);
    }
}

const LayoutKeys* PlasmaKeyboardLayer::keysOf(const std::optional<KWinKeyboard::Layout>& layout) {
    const std::string name = layout->name + "(" + layout->variant + ")";
    if (!layoutKeys_ || layoutKeysName_ != name) {
        layoutKeys_ = std::make_unique<LayoutKeys>(layout->name, layout->variant);
        layoutKeysName_ = name;
    }
    return layoutKeys_->known() ? layoutKeys_.get() : nullptr;
}

void PlasmaKeyboardLayer::typeByKey(char32_t character, const LayoutKeys* keys) {
    const std::optional<LayoutKeys::Chord> chord = keys->chordFor(character);
    if (!chord) {
        // Any other key would type something else: nothing is typed, and the user is told once.
        if (!saidUntypable_) {
            saidUntypable_ = true;
            reports_.line(state::kListenerLinePrefix + state::kPlasmaLayoutLacksSharpSRemark);
        }
        return;
    }
    letGoOfHotkeyModifiers();
    for (const unsigned modifier : chord->modifiers) {
        portal_->pressKeycode(modifier, true);
    }
    portal_->pressKeycode(chord->key, true);
    portal_->pressKeycode(chord->key, false);
    for (auto modifier = chord->modifiers.rbegin(); modifier != chord->modifiers.rend();
         ++modifier) {
        portal_->pressKeycode(*modifier, false);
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

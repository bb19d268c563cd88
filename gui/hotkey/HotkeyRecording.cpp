#include "hotkey/HotkeyRecording.h"

#include <algorithm>
#include <variant>

namespace zelvar::gui {

namespace {

bool contains(const std::vector<RecordedKey>& keys, const RecordedKey& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

bool HotkeyRecording::levelChosen() const {
    return std::any_of(held_.begin(), held_.end(),
                       [](const RecordedKey& held) { return held.choosesLevel; });
}

void HotkeyRecording::start() {
    recording_ = true;
    pressed_.clear();
    held_.clear();
    serverActed_ = false;
}

HotkeyRecording::End HotkeyRecording::end(End end) {
    recording_ = false;
    if (end.kind != End::Kind::Finished) {
        pressed_.clear();
    }
    held_.clear();
    return end;
}

std::optional<HotkeyRecording::End> HotkeyRecording::press(const Press& press) {
    if (!recording_ || press.autoRepeat) {
        return std::nullopt;
    }
    serverActed_ = serverActed_ || press.actedOnByServer;
    // Escape alone is the way out of a recording; after another key it is a key like any other.
    if (press.key.qtKey == Qt::Key_Escape && pressed_.empty()) {
        return end({End::Kind::Cancelled, {}, kCancelledNotice});
    }
    // Nothing is written, as at a cancel: the file keeps the hotkey it had, most likely the one
    // the user pressed.
    if (isListenersTyping(press)) {
        return end({End::Kind::Cancelled, {}, kRunningHotkeyNotice});
    }
    if (!contains(pressed_, press.key)) {
        pressed_.push_back(press.key);
    }
    if (!contains(held_, press.key)) {
        held_.push_back(press.key);
    }
    return std::nullopt;
}

std::optional<HotkeyRecording::End> HotkeyRecording::release(const RecordedKey& key,
                                                             bool autoRepeat) {
    // A key held since before the recording changes nothing, unless it was the last one down.
    if (!recording_ || autoRepeat) {
        return std::nullopt;
    }
    held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
    if (!held_.empty()) {
        return std::nullopt;
    }
    // The server acts on such a key itself, before any grab: no listener could ever get it.
    if (serverActed_) {
        return end({End::Kind::Cancelled, {}, kSystemKeyNotice.arg(pendingText())});
    }
    return end({End::Kind::Finished, pendingText(), {}});
}

std::optional<HotkeyRecording::End> HotkeyRecording::otherWindowTookKeyboard() {
    if (!recording_) {
        return std::nullopt;
    }
    return end({End::Kind::Cancelled, {}, kCancelledNotice});
}

std::optional<HotkeyRecording::End> HotkeyRecording::focusLost() {
    if (!recording_) {
        return std::nullopt;
    }
    return end({End::Kind::Cleared, {}, {}});
}

// Where the desktop runs key bindings before any window sees the keys (sway), the running
// listener's hotkey never reaches the recording: the listener types ß instead. That ß comes
// without the modifiers that the user holds, which a ß the user presses would carry.
bool HotkeyRecording::isListenersTyping(const Press& press) const {
    if (press.text != QStringLiteral("\u00DF")) {
        return false;
    }
    return std::any_of(held_.begin(), held_.end(), [&](const RecordedKey& held) {
        const auto* modifier = held.key ? std::get_if<state::ModifierKey>(&*held.key) : nullptr;
        if (modifier == nullptr) {
            return false;
        }
        switch (*modifier) {
            case state::ModifierKey::Ctrl:
                return !press.modifiers.testFlag(Qt::ControlModifier);
            case state::ModifierKey::Shift:
                return !press.modifiers.testFlag(Qt::ShiftModifier);
            case state::ModifierKey::Alt:
                return !press.modifiers.testFlag(Qt::AltModifier);
            case state::ModifierKey::Meta:
                return !press.modifiers.testFlag(Qt::MetaModifier);
        }
        return false;
    });
}

// Recorded anew, the running listener's own hotkey needs no restart (on X11 the recording gets
// it before the listener).
QString HotkeyRecording::storedNotice(const QString& hotkey,
                                      const std::optional<QStringList>& runningArguments) {
    if (!runningArguments) {
        return kStartNotice;
    }
    return *runningArguments == QStringList{hotkey} ? kAlreadyInUseNotice : kRestartNotice;
}

}  // namespace zelvar::gui

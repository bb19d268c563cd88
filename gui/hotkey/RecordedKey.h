#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "KeyName.h"

class QKeyEvent;

namespace zelvar::gui {

// One key of a recording: which physical key it is, so that its release is recognised whatever
// the modifiers did to it meanwhile, and the key of the shared vocabulary that it is (none for a
// key the vocabulary has no name for).
struct RecordedKey {
    // The key's code on the keyboard where the system gives one; otherwise Qt's key code and
    // side stand for it.
    quint32 scanCode = 0;
    int qtKey = 0;
    bool rightHand = false;
    std::optional<state::Key> key;
    // AltGr: it chooses the level of the key pressed with it, whose character names that key; it
    // is no key of the hotkey text itself.
    bool choosesLevel = false;

    // `levelChosen`: AltGr is held, so a character key is named by what it types.
    static RecordedKey fromEvent(const QKeyEvent& event, bool levelChosen = false);

    friend bool operator==(const RecordedKey& a, const RecordedKey& b) {
        if (a.scanCode != 0 && b.scanCode != 0) {
            return a.scanCode == b.scanCode;
        }
        return a.qtKey == b.qtKey && a.rightHand == b.rightHand;
    }
};

// The hotkey text of keys in the order given: their names joined, none merged. A key without a
// name leaves an empty name between its neighbours; AltGr leaves none.
QString hotkeyText(const std::vector<RecordedKey>& keys);

}  // namespace zelvar::gui

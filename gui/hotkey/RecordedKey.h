#pragma once

#include <QString>

class QKeyEvent;

namespace zelvar::gui {

// One key as the recorder sees it: which physical key it is, so that its release is recognised
// whatever the modifiers did to it meanwhile, and its label.
struct RecordedKey {
    // The key's code on the keyboard where the system gives one; otherwise Qt's key code and
    // side stand for it.
    quint32 scanCode = 0;
    int qtKey = 0;
    bool rightHand = false;
    QString label;

    static RecordedKey fromEvent(const QKeyEvent& event);

    friend bool operator==(const RecordedKey& a, const RecordedKey& b) {
        if (a.scanCode != 0 && b.scanCode != 0) {
            return a.scanCode == b.scanCode;
        }
        return a.qtKey == b.qtKey && a.rightHand == b.rightHand;
    }
};

}  // namespace zelvar::gui

#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "hotkey/RecordedKey.h"

namespace zelvar::gui {

// One recording of a hotkey, as plain steps: the keys pressed and released, and how it ends.
// It decides; the field that shows it takes the keys from the keyboard and acts on the end.
class HotkeyRecording {
public:
    // A key going down, with what the window was told about it.
    struct Press {
        RecordedKey key;
        bool autoRepeat = false;
        QString text{};                     // what the key types, as the window sees it
        Qt::KeyboardModifiers modifiers{};  // held, as the window sees them
        bool actedOnByServer = false;       // the system acted on it before any window
    };

    struct End {
        enum class Kind {
            // The keys are all up: `hotkey` is to be checked and stored.
            Finished,
            // Nothing is to be written; `notice` says why.
            Cancelled,
            // The window's own focus moved away: the stored hotkey is to be cleared.
            Cleared,
        };
        Kind kind = Kind::Finished;
        QString hotkey;
        QString notice;

        friend bool operator==(const End&, const End&) = default;
    };

    static inline const QString kRestartNotice =
        QStringLiteral("Restart listener for changes to take effect.");
    static inline const QString kStartNotice =
        QStringLiteral("Start listener to use the new hotkey.");
    static inline const QString kAlreadyInUseNotice =
        QStringLiteral("The running listener already uses this hotkey.");
    static inline const QString kCancelledNotice = QStringLiteral("Recording cancelled.");
    static inline const QString kRunningHotkeyNotice =
        QStringLiteral("That is the running listener's hotkey: stop the listener to record it.");
    // %1: the keys pressed.
    static inline const QString kSystemKeyNotice = QStringLiteral(
        "%1 is the system's own here and reaches no program: choose another "
        "hotkey.");

    bool isRecording() const { return recording_; }
    // The keys pressed so far, as a hotkey text.
    QString pendingText() const { return hotkeyText(pressed_); }
    // AltGr is held: a character key pressed now is named by what it types.
    bool levelChosen() const;

    void start();
    std::optional<End> press(const Press& press);
    std::optional<End> release(const RecordedKey& key, bool autoRepeat = false);
    // Another window took the keyboard: its keys are its own, and the stored hotkey stays.
    std::optional<End> otherWindowTookKeyboard();
    // The focus moved elsewhere in the window itself.
    std::optional<End> focusLost();

    // What to say once `hotkey` is stored, with the running listener's arguments (none: no
    // listener runs).
    static QString storedNotice(const QString& hotkey,
                                const std::optional<QStringList>& runningArguments);

private:
    bool isListenersTyping(const Press& press) const;
    End end(End end);

    bool recording_ = false;
    std::vector<RecordedKey> pressed_;
    std::vector<RecordedKey> held_;
    bool serverActed_ = false;  // a key of this recording reached no window
};

}  // namespace zelvar::gui

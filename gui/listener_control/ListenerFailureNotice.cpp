/*
 * Words the notices for a listener that could not start. Exit statuses with a known cause supply
 * only the end of the sentence, and the shared opening is put before it after the switch.
 */
#include "listener_control/ListenerFailureNotice.h"

#include <QDir>

#include "ListenerExitCode.h"
#include "listener_control/ListenerControl.h"

namespace zelvar::gui {

QString listenerFailureNotice(int exitCode, const QString& hotkey) {
    QString reason;
    switch (exitCode) {
        case state::kStateFileFailure:
            reason = QStringLiteral("the state folder \"assets\" is missing or cannot be written.");
            break;
        case state::kDisplayUnavailable:
            reason = QStringLiteral("no display could be opened.");
            break;
        case state::kUnknownKeyName:
            reason = QStringLiteral("%1 names a key that is unknown or not on the keyboard layout.")
                         .arg(hotkey);
            break;
        case state::kHotkeyInUse:
            reason = QStringLiteral("%1 is in use by another program.").arg(hotkey);
            break;
        case state::kTypingFailure:
            // The escape yields the letter ß whatever encoding the compiler assumes for the
            // source.
            reason = QStringLiteral("there is no free key to type \u00DF with.");
            break;
        case state::kDisplayLost:
            reason = QStringLiteral("the connection to the display was lost.");
            break;
        case state::kStateFolderBusy:
            reason = QStringLiteral(
                "another listener is still starting in the state folder \"assets\".");
            break;
        default:
            // Returns directly, because this notice is a whole sentence and must not get the
            // opening below.
            return ListenerControl::kRunFailedNotice;
    }
    // For kHotkeyInUse and the hotkey F5 this gives "Hotkey listener could not start: F5 is in use
    // by another program."
    return QStringLiteral("Hotkey listener could not start: ") + reason;
}

QString listenerMissingNotice(const QString& program, const QString& folder) {
    return QStringLiteral("Hotkey listener could not start: the program %1 was not found in %2.")
        .arg(program, QDir::toNativeSeparators(folder));
}

}  // namespace zelvar::gui

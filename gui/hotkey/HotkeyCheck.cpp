/*
 * Turns what the state code says about a hotkey text into notices for the user. A refusal blocks
 * the hotkey, and checkHotkey shows it at once; the typing notice is only returned, for the caller
 * to show.
 */
#include "hotkey/HotkeyCheck.h"

#include <string>

#include "HotkeyReading.h"
#include "HotkeyRules.h"
#include "common/NoticeHost.h"

namespace zelvar::gui {

std::optional<QString> hotkeyRefusal(const QString& text) {
    const std::optional<std::string> refusal = state::hotkeyRefusal(text.toStdString());
    if (!refusal) {
        return std::nullopt;
    }
    return QString::fromStdString(*refusal);
}

// Takes the first character key and counts the Shifts, in whichever order they come. Shift with
// 'a' names A as the lost capital; Shift with '1' gets the general wording, since '1' has no
// capital.
std::optional<QString> hotkeyTakesTyping(const QString& text) {
    const state::HotkeyReading reading = state::readHotkeyText(text.toStdString());
    int shifts = 0;
    std::optional<char32_t> character;
    for (const state::Key& key : reading.keys) {
        if (key == state::Key(state::ModifierKey::Shift)) {
            ++shifts;
        } else if (const auto* typing = std::get_if<state::CharacterKey>(&key);
                   typing != nullptr && !character) {
            character = typing->character;
        } else {
            // Another modifier, or a second key: typing that key alone with Shift goes on.
            return std::nullopt;
        }
    }
    // Both parts are needed: a character without Shift, Shift alone and a text with no keys all
    // give no notice.
    if (shifts == 0 || !character) {
        return std::nullopt;
    }
    const char32_t capital = QChar::toUpper(*character);
    // A space would be invisible in the notice, so it is named. It equals its own upper case and
    // so gets the general wording below.
    const QString key =
        *character == U' ' ? QStringLiteral("Space") : QString::fromUcs4(&capital, 1);
    if (capital != *character) {
        return QStringLiteral(
                   "Shift + %1 will no longer type a capital %1 while the listener runs.")
            .arg(key);
    }
    return QStringLiteral(
               "Shift + %1 will no longer type what it types with Shift while the listener runs.")
        .arg(key);
}

bool checkHotkey(const QWidget* place, const QString& text) {
    const std::optional<QString> refusal = hotkeyRefusal(text);
    if (refusal) {
        openSimpleSnackBar(place, *refusal);
    }
    return !refusal;
}

}  // namespace zelvar::gui

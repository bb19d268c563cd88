/*
 * Builds the text form of a recorded hotkey from its key labels. The left and right keys of a
 * modifier pair share one name, so the text does not tell which side was pressed.
 */
#include "hotkey/HotkeyNames.h"

#include <QStringList>

namespace zelvar::gui {

QString mapKeyToLabel(const QString& label) {
    // Lower-cased one character at a time, so that no character becomes two.
    QString lowered;
    lowered.reserve(label.size());
    for (const QChar c : label) {
        lowered += c.toLower();
    }
    if (lowered == u"control left" || lowered == u"control right") {
        return QStringLiteral("ctrl");
    }
    if (lowered == u"shift left" || lowered == u"shift right") {
        return QStringLiteral("shift");
    }
    if (lowered == u"alt left" || lowered == u"alt right") {
        return QStringLiteral("alt");
    }
    if (lowered == u"meta left" || lowered == u"meta right") {
        return QStringLiteral("meta");
    }
    return lowered;
}

// Labels "Control Left" and "A" give "ctrl + a"; both Control keys give "ctrl + ctrl", and no keys
// give an empty text.
QString hotkeyText(const std::vector<RecordedKey>& keys) {
    QStringList names;
    for (const RecordedKey& key : keys) {
        names << mapKeyToLabel(key.label);
    }
    return names.join(QStringLiteral(" + "));
}

}  // namespace zelvar::gui

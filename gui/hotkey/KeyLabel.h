#pragma once

#include <QString>

class QKeyEvent;

namespace zelvar::gui {

// The label of the key of a key event: "Control Left" … "Meta Right" for the modifiers, the
// character in upper case for a key that types one (a single space for the space bar), an
// English name in title case for the others ("Page Up", "F5", "Numpad 1"), and "" for a key
// without a name.
QString keyLabel(const QKeyEvent& event);

}  // namespace zelvar::gui

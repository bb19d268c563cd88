#pragma once

#include <QString>
#include <vector>

#include "hotkey/RecordedKey.h"

namespace zelvar::gui {

// A key's name in a hotkey text: its label in lower case, with one name for both keys of a
// modifier pair ("ctrl", "shift", "alt", "meta").
QString mapKeyToLabel(const QString& label);

// The hotkey text of keys in the order given: their names joined by " + ", none merged.
QString hotkeyText(const std::vector<RecordedKey>& keys);

}  // namespace zelvar::gui

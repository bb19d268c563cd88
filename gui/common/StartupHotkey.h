#pragma once

#include <QString>

namespace zelvar::gui {

// The hotkey file's content as it was when the program started. Set once by start-up, before
// the window's content exists; later changes of the file do not reach it.
const QString& startupHotkey();
void setStartupHotkey(const QString& text);

}  // namespace zelvar::gui

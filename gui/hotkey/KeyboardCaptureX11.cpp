#include <QWidget>

#include "hotkey/KeyboardCapture.h"

namespace zelvar::gui {

// An active grab of the keyboard outranks the listener's passive grabs of its hotkey.
void KeyboardCapture::begin(QWidget* recorder) {
    recorder->grabKeyboard();
}

void KeyboardCapture::end(QWidget* recorder) {
    recorder->releaseKeyboard();
}

}  // namespace zelvar::gui

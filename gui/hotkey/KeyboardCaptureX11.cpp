#include <QWidget>
#include <memory>

#include "hotkey/KeyboardCapture.h"
#include "hotkey/ServerActionKeyWatch.h"

namespace zelvar::gui {

namespace {
std::unique_ptr<ServerActionKeyWatch>& serverActionKeys() {
    static std::unique_ptr<ServerActionKeyWatch> watch;
    return watch;
}
}  // namespace

// An active grab of the keyboard outranks the listener's passive grabs of its hotkey. Keys that
// the server acts on reach no window, grab or not: they are watched for.
void KeyboardCapture::begin(QWidget* recorder) {
    recorder->grabKeyboard();
    serverActionKeys() = std::make_unique<ServerActionKeyWatch>(recorder);
}

void KeyboardCapture::end(QWidget* recorder) {
    serverActionKeys().reset();
    recorder->releaseKeyboard();
}

}  // namespace zelvar::gui

namespace zelvar::gui {

std::vector<MissedKey> KeyboardCapture::takeMissedKeys(std::size_t keyEvents) {
    return serverActionKeys() ? serverActionKeys()->takeUnseen(keyEvents)
                              : std::vector<MissedKey>{};
}

}  // namespace zelvar::gui

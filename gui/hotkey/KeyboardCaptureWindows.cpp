#include <QWidget>

// After Qt, whose headers expect no min and max macros.
#include <windows.h>

#include "hotkey/KeyboardCapture.h"

namespace zelvar::gui {

namespace {

HHOOK recordingHook = nullptr;

// Hooks are asked newest first, so ours sees a key before the listener's. It keeps the key from
// the listener by taking it and sending it again as input of its own: the listener lets such
// input pass, and so do we, and it reaches the recorder like the original key.
LRESULT CALLBACK passKeysToTheRecorder(int code, WPARAM message, LPARAM data) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (code != HC_ACTION || (key->flags & LLKHF_INJECTED) != 0) {
        return CallNextHookEx(nullptr, code, message, data);
    }
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(key->vkCode);
    input.ki.wScan = static_cast<WORD>(key->scanCode);
    input.ki.dwFlags = ((key->flags & LLKHF_EXTENDED) != 0 ? KEYEVENTF_EXTENDEDKEY : 0) |
                       ((key->flags & LLKHF_UP) != 0 ? KEYEVENTF_KEYUP : 0);
    SendInput(1, &input, sizeof(INPUT));
    return 1;
}

}  // namespace

void KeyboardCapture::begin(QWidget* recorder) {
    recorder->grabKeyboard();
    if (recordingHook == nullptr) {
        recordingHook =
            SetWindowsHookExW(WH_KEYBOARD_LL, passKeysToTheRecorder, GetModuleHandleW(nullptr), 0);
    }
}

void KeyboardCapture::end(QWidget* recorder) {
    if (recordingHook != nullptr) {
        UnhookWindowsHookEx(recordingHook);
        recordingHook = nullptr;
    }
    recorder->releaseKeyboard();
}

// Windows gives every key to the hook and the window, at any level.
std::vector<MissedKey> KeyboardCapture::takeMissedKeys(std::size_t) {
    return {};
}

}  // namespace zelvar::gui

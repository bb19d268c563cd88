/*
 * Gathers key events and text as INPUT records in one vector, in the order of the calls, for the
 * caller to hand to SendInput. Keys go through sendMarked with a virtual key and a scan code; text
 * goes as Unicode events, which need no key of the layout. The scan code map and the text are only
 * referred to, so both must outlive the batch.
 */
#include "Win32InputBatch.h"

namespace zelvar::listener {
namespace {

INPUT unicodeInput(WCHAR unit, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

}  // namespace

void Win32InputBatch::send(PlatformKey key, bool down) {
    sendMarked(key, down, 0);
}

void Win32InputBatch::sendMarked(PlatformKey key, bool down, ULONG_PTR marker) {
    const auto virtualKey = static_cast<WORD>(key & 0xFFFF);
    // The right-hand modifiers and the Windows keys are extended keys by their codes.
    const bool extended = (key & 0x10000) != 0 || virtualKey == VK_RCONTROL ||
                          virtualKey == VK_RMENU || virtualKey == VK_LWIN || virtualKey == VK_RWIN;
    // Looked up with bit 16 included, so two keys that share a virtual key keep separate scan
    // codes.
    const auto known = scanCodes_.find(key);
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(
        known != scanCodes_.end() ? known->second : MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    input.ki.dwExtraInfo = marker;
    inputs_.push_back(input);
}

void Win32InputBatch::typeText() {
    for (const char32_t character : text_) {
        WCHAR units[2];
        int count = 1;
        if (character >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600, which gives the surrogates 0xD83D and 0xDE00.
            units[0] = static_cast<WCHAR>(0xD800 + ((character - 0x10000) >> 10));
            units[1] = static_cast<WCHAR>(0xDC00 + ((character - 0x10000) & 0x3FF));
            count = 2;
        } else {
            units[0] = static_cast<WCHAR>(character);
        }
        for (int i = 0; i < count; ++i) {
            inputs_.push_back(unicodeInput(units[i], false));
            inputs_.push_back(unicodeInput(units[i], true));
        }
    }
}

}  // namespace zelvar::listener

// Watches, through a low-level keyboard hook of its own, the keys programs type: each one as
// "injected E8 down 5A177E57", its virtual key and the mark its sender gave it. Started after a
// listener, its hook is asked before the listener's, so it sees what the listener takes too.
#include <windows.h>

#include <cstdio>

namespace {

LRESULT CALLBACK watch(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        if ((key->flags & LLKHF_INJECTED) != 0) {
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            std::printf("injected %02X %s %08lX\n", static_cast<unsigned>(key->vkCode),
                        down ? "down" : "up", static_cast<unsigned long>(key->dwExtraInfo));
            std::fflush(stdout);
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

}  // namespace

int main() {
    if (SetWindowsHookExW(WH_KEYBOARD_LL, watch, GetModuleHandleW(nullptr), 0) == nullptr) {
        std::fprintf(stderr, "cannot watch the keyboard (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}

// The focused application of the Windows end-to-end tests: a window that takes the focus and
// prints every character and key it is given, one line each, as "char 00DF" or "key 41" (a key
// also as "scan 41 01E": its virtual key and its scan code, 1xx when extended). It also
// holds the hotkey Ctrl+Alt+H, as another program might.
#include <windows.h>

#include <cstdio>

namespace {

LRESULT CALLBACK receive(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CHAR:
        case WM_SYSCHAR:
            std::printf("char %04X\n", static_cast<unsigned>(w));
            std::fflush(stdout);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            std::printf("key %02X\n", static_cast<unsigned>(w));
            // And the scan code it came with, with the extended flag as 1xx.
            std::printf("scan %02X %03X\n", static_cast<unsigned>(w),
                        static_cast<unsigned>((l >> 16) & 0x1FF));
            std::fflush(stdout);
            break;
        case WM_SYSKEYUP:
            if (w == VK_MENU || w == VK_F10) {
                std::printf("menu key up %02X\n", static_cast<unsigned>(w));
                std::fflush(stdout);
            }
            break;
        case WM_ENTERMENULOOP:
            std::printf("menu opened\n");
            std::fflush(stdout);
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace

int main() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = receive;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"ZelvarTestReceiver";
    RegisterClassW(&windowClass);
    const HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, 1, L"&File");
    const HWND window = CreateWindowExW(0, L"ZelvarTestReceiver", L"receiver", WS_OVERLAPPEDWINDOW,
                                        50, 50, 300, 200, nullptr, menu, instance, nullptr);
    // Another program's hotkey, which a listener asked for it must refuse.
    RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT, 'H');
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

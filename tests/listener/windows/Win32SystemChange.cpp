// Tells the running listeners what Windows tells them after sleep or at an unlock, as the system
// would: "win32_system_change resume" or "win32_system_change unlock". Prints how many it told.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "resume") != 0 && std::strcmp(argv[1], "unlock") != 0)) {
        std::fprintf(stderr, "Usage: win32_system_change resume|unlock\n");
        return 1;
    }
    const bool resume = std::strcmp(argv[1], "resume") == 0;
    int told = 0;
    for (HWND listener = nullptr;
         (listener = FindWindowExW(HWND_MESSAGE, listener, L"ZelvarQuorvelListener", nullptr));) {
        const BOOL posted =
            resume ? PostMessageW(listener, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0)
                   : PostMessageW(listener, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
        told += posted ? 1 : 0;
    }
    std::printf("told %d\n", told);
    return told > 0 ? 0 : 2;
}

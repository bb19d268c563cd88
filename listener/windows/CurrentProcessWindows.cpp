#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include "CurrentProcess.h"

namespace zelvar::listener {

std::string currentProcessIdText() {
    return std::to_string(GetCurrentProcessId());
}

std::vector<std::string> programArguments(int, char**) {
    // The narrow arguments are in the ANSI code page; the wide command line has every character.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, utf8.data(), length, nullptr, nullptr);
        arguments.push_back(std::move(utf8));
    }
    LocalFree(wide);
    return arguments;
}

// Windows has no job-control stops.
void ignoreTerminalStops() {}

// A write to a pipe no one reads fails there, and ends nothing.
void outliveTheReaderOfItsOutput() {}

}  // namespace zelvar::listener

/*
 * Gives the listener its process id as decimal text, its arguments without argv[0], and its
 * ignored signals.
 */
#include <unistd.h>

#include <csignal>

#include "CurrentProcess.h"

namespace zelvar::listener {

std::string currentProcessIdText() {
    return std::to_string(static_cast<long long>(::getpid()));
}

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

void ignoreTerminalStops() {
    for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        std::signal(signal, SIG_IGN);
    }
}

// A write to a closed pipe then fails with EPIPE instead of ending the process.
void outliveTheReaderOfItsOutput() {
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace zelvar::listener

#include "SwayBindingGuard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "HandoverMessage.h"
#include "ListenerFailure.h"
#include "SwayIpc.h"
#include "SwayKeyCombination.h"

namespace zelvar::listener {
namespace {

// In the guard: what the listener would have done at its end. Whoever holds the keys after it
// hears that it let go, and binds them again should this removal have met their binding.
[[noreturn]] void guard(int fromListener, const std::string& ipcSocket,
                        const std::vector<std::string>& combinations,
                        const std::string& processId) {
    char word = 0;
    ssize_t got = 0;
    do {
        got = read(fromListener, &word, 1);
    } while (got < 0 && errno == EINTR);
    if (got == 1) {
        _exit(0);
    }
    try {
        SwayIpc ipc(ipcSocket);
        ipc.runCommand(swayUnbindCommands(combinations));
        ipc.sendTick(
            HandoverMessage{HandoverMessage::Kind::Leave, processId, combinations.front()}.text());
    } catch (...) {
        // sway has gone, and its bindings with it.
    }
    _exit(0);
}

}  // namespace

SwayBindingGuard::SwayBindingGuard(const std::string& ipcSocket,
                                   const std::vector<std::string>& combinations,
                                   const std::string& processId) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw ListenerFailure(kInternalFailure,
                              std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    const pid_t child = fork();
    if (child < 0) {
        const std::string reason = std::strerror(errno);
        close(ends[0]);
        close(ends[1]);
        throw ListenerFailure(kInternalFailure, "cannot start the binding's guard: " + reason);
    }
    if (child == 0) {
        // Nothing of the listener's: no state file, no connection, no terminal; and a signal
        // that ends the listener politely is not one for the guard.
        const int fromListener = ends[0];
        if (dup2(fromListener, 3) != 3) {
            _exit(0);
        }
        close_range(4, ~0u, 0);
        const int nowhere = open("/dev/null", O_RDWR);
        dup2(nowhere, 0);
        dup2(nowhere, 1);
        dup2(nowhere, 2);
        if (nowhere > 3) {
            close(nowhere);
        }
        setsid();
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_UNBLOCK, &all, nullptr);
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGHUP, SIG_IGN);
        guard(3, ipcSocket, combinations, processId);
    }
    close(ends[0]);
    toGuard_ = ends[1];
}

SwayBindingGuard::~SwayBindingGuard() {
    close(toGuard_);
}

void SwayBindingGuard::dismiss() {
    const char word = 1;
    while (write(toGuard_, &word, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace zelvar::listener

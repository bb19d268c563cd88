/*
 * Blocks the ending signals and reads them from a signalfd, so that a poll loop can clean up first
 * and then end through endBy().
 */
#include "EndSignals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "ListenerFailure.h"

namespace zelvar::listener {
namespace {

sigset_t endSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

}  // namespace

EndSignals::EndSignals() {
    const sigset_t signals = endSignals();
    // Blocking comes first: an unblocked signal would take its default action and never reach the
    // descriptor.
    if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0 ||
        (descriptor_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK)) < 0) {
        throw ListenerFailure(kInternalFailure,
                              std::string("cannot watch for signals: ") + std::strerror(errno));
    }
}

EndSignals::~EndSignals() {
    close(descriptor_);
    // One that came meanwhile still ends the program, as it was meant to.
    const sigset_t signals = endSignals();
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

int EndSignals::take() {
    signalfd_siginfo info{};
    // The descriptor does not block, so with no signal pending the read fails and gives 0.
    if (read(descriptor_, &info, sizeof info) != sizeof info) {
        return 0;
    }
    return static_cast<int>(info.ssi_signo);
}

void EndSignals::endBy(int signal) {
    // The default action must be back before unblocking, since a pending signal is delivered right
    // then. _Exit is the fallback if raise returns: SIGTERM, 15, gives 143.
    std::signal(signal, SIG_DFL);
    const sigset_t signals = endSignals();
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace zelvar::listener

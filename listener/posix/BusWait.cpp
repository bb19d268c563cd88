/*
 * Blocks in one poll() without a timeout on the bus, the end signals and the takers' descriptors,
 * then answers in a fixed order: signal, bus, taker. An empty result sends the caller back to read
 * its bus.
 */
#include "BusWait.h"

#include <poll.h>

#include <vector>

namespace zelvar::listener {
namespace {

bool readable(const pollfd& polled) {
    // poll() reports a hang-up or an error unasked; counted here, they wake the caller too.
    return (polled.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace

std::optional<std::size_t> waitOnBus(int busDescriptor, EndSignals& endSignals,
                                     const ListenerHandover& handover,
                                     const std::function<void()>& beforeEnd) {
    std::vector<pollfd> watched = {
        {.fd = busDescriptor, .events = POLLIN, .revents = 0},
        {.fd = endSignals.descriptor(), .events = POLLIN, .revents = 0},
    };
    // Takers follow the two fixed entries in the handover's order, so entry 3 is taker 1.
    for (const int taker : handover.takerDescriptors()) {
        watched.push_back({.fd = taker, .events = POLLIN, .revents = 0});
    }
    if (poll(watched.data(), watched.size(), -1) < 0) {
        return std::nullopt;  // a signal we do not watch
    }
    if (readable(watched[1])) {
        if (const int signal = endSignals.take(); signal != 0) {
            beforeEnd();
            EndSignals::endBy(signal);
        }
    }
    if (readable(watched[0])) {
        return std::nullopt;
    }
    for (std::size_t index = 2; index < watched.size(); ++index) {
        if (readable(watched[index])) {
            return index - 2;
        }
    }
    return std::nullopt;
}

}  // namespace zelvar::listener

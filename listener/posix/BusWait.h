#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "EndSignals.h"
#include "ListenerHandover.h"

namespace zelvar::listener {

// One wait of a layer whose desktop speaks over a bus (GNOME Shell's extension, the desktop
// portal): until the bus has something, a listener that took the keys from us has ended (its
// index among the handover's takers is returned), or an end signal comes, which ends the program
// here once `beforeEnd` has undone what outlives it. What the bus says goes first: a taker that
// ended after it let go has said so there.
std::optional<std::size_t> waitOnBus(int busDescriptor, EndSignals& endSignals,
                                     const ListenerHandover& handover,
                                     const std::function<void()>& beforeEnd);

}  // namespace zelvar::listener

#pragma once

#include <sys/types.h>

#include <chrono>

namespace zelvar::testing {

// A killed process's X connection, and with it its grabs, lives on until the server notices the
// closed socket. Waits, through the X-Resource extension, until no client of `pid` is left.
bool waitUntilXClientGone(pid_t pid, std::chrono::milliseconds timeout,
                          const char* displayName = nullptr);

}  // namespace zelvar::testing

#pragma once

#include "ListenerExitCode.h"

namespace zelvar::listener {

using ExitCode = state::ListenerExitCode;
using enum state::ListenerExitCode;

}  // namespace zelvar::listener

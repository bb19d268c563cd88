#pragma once

namespace zelvar::listener {

// One status per cause, so that a caller can tell failures apart without parsing the report.
enum ExitCode : int {
    kHandedOver = 0,
    kUsage = 1,
    kStateFileFailure = 2,
    kDisplayUnavailable = 3,
    kUnknownKeyName = 4,
    kHotkeyInUse = 5,
    kTypingFailure = 6,
    kDisplayLost = 7,
    kInternalFailure = 70,
};

}  // namespace zelvar::listener

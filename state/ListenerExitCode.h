#pragma once

namespace zelvar::state {

// The listener's exit status: one per cause, so that the GUI can tell the user why a start
// failed without parsing the listener's report.
enum ListenerExitCode : int {
    kHandedOver = 0,
    kUsage = 1,
    kStateFileFailure = 2,
    kDisplayUnavailable = 3,
    kUnknownKeyName = 4,
    kHotkeyInUse = 5,
    kTypingFailure = 6,
    kDisplayLost = 7,
    kStateFolderBusy = 8,
    kInternalFailure = 70,
};

}  // namespace zelvar::state

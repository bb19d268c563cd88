#pragma once

#include <string>

namespace zelvar::state {

// Both programs reach the state folder relative to their working directory; the GUI starts the
// listener in its own working directory so that they share it.
inline const std::string kStateFolder = "assets";
inline const std::string kPidFileName = "PID.txt";
inline const std::string kPidFilePath = "assets/PID.txt";
inline const std::string kHotkeyFilePath = "assets/currentHotkey.txt";
inline const std::string kNewUserFilePath = "assets/newuser.txt";
// On Plasma: the desktop's token for the user's leave to type, kept for the next start.
inline const std::string kRemoteDesktopTokenPath = "assets/remoteDesktopToken.txt";

}  // namespace zelvar::state

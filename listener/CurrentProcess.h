#pragma once

#include <string>
#include <vector>

namespace zelvar::listener {

// The current process id in decimal, with no sign, leading zeros or spaces.
std::string currentProcessIdText();

// The program's arguments after its name, in UTF-8 whatever the system's code page.
std::vector<std::string> programArguments(int argc, char** argv);

// A terminal's job control (Ctrl+Z, a background job's output) does not stop the listener: a
// listener stopped while its hotkey is pressed would hold every keyboard of the desktop.
void ignoreTerminalStops();

// The window that started the listener reads its error output, and may close long before the
// listener ends: a line written then is lost, and does not end the listener.
void outliveTheReaderOfItsOutput();

}  // namespace zelvar::listener

#pragma once

#include <string>
#include <vector>

namespace zelvar::listener {

// The current process id in decimal, with no sign, leading zeros or spaces.
std::string currentProcessIdText();

// The program's arguments after its name, in UTF-8 whatever the system's code page.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace zelvar::listener

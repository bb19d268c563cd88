#pragma once

#include <string>

namespace zelvar::listener {

// The current process id in decimal, with no sign, leading zeros or spaces.
std::string currentProcessIdText();

}  // namespace zelvar::listener

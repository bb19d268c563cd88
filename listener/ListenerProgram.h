#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "KeyboardLayer.h"

namespace zelvar::listener {

// The listener's whole life: record itself in the state folder, then type ß at every press of
// its hotkey until a newer listener has taken over. Returns the exit status; a failure is
// reported as one line on `errors`.
int runListener(const std::vector<std::string>& arguments, const std::string& processId,
                KeyboardLayer& keyboard, std::ostream& output, std::ostream& errors);

}  // namespace zelvar::listener

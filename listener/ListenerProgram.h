#pragma once

#include <string>
#include <vector>

#include "KeyboardLayer.h"
#include "ReportLines.h"

namespace zelvar::listener {

// The listener's whole life: record itself in the state folder, then type ß at every press of
// its hotkey until a newer listener has taken over. Returns the exit status; a failure is
// reported as one line on `errors`.
int runListener(const std::vector<std::string>& arguments, const std::string& processId,
                KeyboardLayer& keyboard, ReportLines& output, ReportLines& errors);

}  // namespace zelvar::listener

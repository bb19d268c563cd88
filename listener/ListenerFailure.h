#pragma once

#include <stdexcept>
#include <string>

#include "ExitCode.h"
#include "ReportText.h"

namespace zelvar::listener {

// Ends the listener: the message is its one-line report, the code its exit status.
class ListenerFailure : public std::runtime_error {
public:
    ListenerFailure(ExitCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}

    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};

// The hotkey's keys are held by a program that is not a listener.
inline ListenerFailure hotkeyInUseFailure(const std::string& hotkey) {
    return ListenerFailure(kHotkeyInUse, "hotkey " + quotedForReport(hotkey) +
                                             " is already in use by another program");
}

}  // namespace zelvar::listener

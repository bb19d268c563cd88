#pragma once

#include <QString>

namespace zelvar::gui {

// `argument` written for a Windows command line so that the system's splitting
// (CommandLineToArgvW, and the C runtime's) gives it back as it is.
QString windowsCommandLineArgument(const QString& argument);

}  // namespace zelvar::gui

/*
 * Sets up signals, arguments and output, then runs the listener on the desktop's keyboard and
 * returns its exit code.
 */
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CurrentProcess.h"
#include "ExitCode.h"
#include "ListenerProgram.h"
#include "PlatformKeyboard.h"
#include "ReportLines.h"

int main(int argc, char** argv) {
    using namespace zelvar::listener;
    ignoreTerminalStops();
    outliveTheReaderOfItsOutput();
    const std::vector<std::string> arguments = programArguments(argc, argv);
    FileReportLines output(stdout);
    FileReportLines errors(stderr);
    try {
        // Made inside the try, so a std::exception from opening the keyboard also becomes an error
        // line and kInternalFailure.
        const auto keyboard = makePlatformKeyboard(U"\u00DF", output, errors);
        return runListener(arguments, currentProcessIdText(), *keyboard, output, errors);
    } catch (const std::exception& failure) {
        errors.line(std::string("quorvel: ") + failure.what());
        return kInternalFailure;
    }
}

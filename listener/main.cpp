#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "CurrentProcess.h"
#include "ExitCode.h"
#include "ListenerProgram.h"
#include "PlatformKeyboard.h"

int main(int argc, char** argv) {
    using namespace zelvar::listener;
    const std::vector<std::string> arguments = programArguments(argc, argv);
    try {
        const auto keyboard = makePlatformKeyboard(U"\u00DF", std::cout, std::cerr);
        return runListener(arguments, currentProcessIdText(), *keyboard, std::cout, std::cerr);
    } catch (const std::exception& failure) {
        std::cerr << "quorvel: " << failure.what() << std::endl;
        return kInternalFailure;
    }
}

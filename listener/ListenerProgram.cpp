#include "ListenerProgram.h"

#include <ostream>

#include "ListenerFailure.h"
#include "StatePaths.h"
#include "TextFile.h"

namespace zelvar::listener {
namespace {

constexpr std::u32string_view kSharpS = U"\u00DF";

void writeStateFile(const std::string& path, const std::string& content) {
    const state::FileWriteResult written = state::writeWholeFile(path, content);
    if (!written.written) {
        throw ListenerFailure(kStateFileFailure, written.error);
    }
}

// Up to and including the first line break, so that an id followed by a line break is not ours.
std::string readFirstLine(const std::string& path) {
    state::FileReadResult read = state::readWholeFile(path);
    if (!read.content) {
        throw ListenerFailure(kStateFileFailure, read.error);
    }
    const std::size_t lineBreak = read.content->find('\n');
    return lineBreak == std::string::npos ? *read.content : read.content->substr(0, lineBreak + 1);
}

int listen(const std::string& HOTKEY, const std::string& PID, KeyboardLayer& keyboard) {
    writeStateFile(state::kPidFilePath, PID);
    writeStateFile(state::kHotkeyFilePath, HOTKEY);

    bool run = true;
    std::string active_pid;
    while (run) {
        keyboard.waitForHotkey(HOTKEY);
        active_pid = readFirstLine(state::kPidFilePath);
        if (active_pid == PID) {
            keyboard.typeText(kSharpS);
        } else {
            run = false;
        }
    }
    return kHandedOver;
}

}  // namespace

int runListener(const std::vector<std::string>& arguments, const std::string& processId,
                KeyboardLayer& keyboard, std::ostream& output, std::ostream& errors) {
    if (arguments.size() != 1) {
        output << "Usage: quorvel <hotkey>    for example: quorvel \"ctrl + alt + a\"" << std::endl;
        return kUsage;
    }
    try {
        return listen(arguments.front(), processId, keyboard);
    } catch (const ListenerFailure& failure) {
        errors << "quorvel: " << failure.what() << std::endl;
        return failure.code();
    }
}

}  // namespace zelvar::listener

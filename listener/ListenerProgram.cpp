#include "ListenerProgram.h"

#include <cstdio>
#include <optional>

#include "ListenerFailure.h"
#include "ListenerStartLock.h"
#include "ReportText.h"
#include "StateFileChanges.h"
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

// Both files name this listener, or, when one cannot be written, both stay as they were: the
// listener that they name goes on.
void recordListener(const std::string& hotkey, const std::string& processId) {
    const std::optional<std::string> previousId = state::readWholeFile(state::kPidFilePath).content;
    writeStateFile(state::kPidFilePath, processId);
    try {
        writeStateFile(state::kHotkeyFilePath, hotkey);
    } catch (const ListenerFailure&) {
        if (previousId) {
            state::writeWholeFile(state::kPidFilePath, *previousId);
        } else {
            std::remove(state::kPidFilePath.c_str());
        }
        throw;
    }
}

int listen(const std::string& hotkey, const std::string& processId, KeyboardLayer& keyboard,
           ReportLines& output) {
    {
        const ListenerStartLock startLock(state::kStateFolder);
        // What a writer killed in the middle of a write left behind.
        state::removeAbandonedTemporaryFiles(state::kStateFolder);
        keyboard.takeHotkey(hotkey);
        recordListener(hotkey, processId);
        keyboard.confirmTakeover();
    }
    output.line("Listening for hotkey " + quotedForReport(hotkey));

    // The PID file is read again only when it has changed: a press goes straight to typing.
    StateFileChanges pidFileChanges(state::kStateFolder, state::kPidFileName);
    std::string recordedId;
    while (true) {
        const KeyboardWake wake = keyboard.waitForHotkey();
        if (pidFileChanges.mayHaveChanged()) {
            recordedId = readFirstLine(state::kPidFilePath);
        }
        switch (wake.reason) {
            case KeyboardWake::Reason::KeysBack:
                // It may have recorded itself before it ended: the files name this listener
                // again, as they did before its start. (Files that name a third listener are
                // that one's.)
                if (!wake.borrowerId.empty() && recordedId == wake.borrowerId) {
                    recordListener(hotkey, processId);
                    recordedId = processId;
                }
                continue;
            case KeyboardWake::Reason::TakenOver:
                // Taken over by a listener whose state files are elsewhere: this one's files
                // still name it, but its keys are the other's.
                if (recordedId == processId) {
                    output.line("Hotkey " + quotedForReport(hotkey) +
                                " was taken over by a listener of another state folder");
                }
                return kHandedOver;
            case KeyboardWake::Reason::Pressed:
                break;
        }
        if (recordedId != processId) {
            return kHandedOver;
        }
        keyboard.typeText(kSharpS);
    }
}

}  // namespace

int runListener(const std::vector<std::string>& arguments, const std::string& processId,
                KeyboardLayer& keyboard, ReportLines& output, ReportLines& errors) {
    if (arguments.size() != 1) {
        output.line("Usage: quorvel <hotkey>    for example: quorvel \"ctrl + alt + a\"");
        return kUsage;
    }
    try {
        return listen(arguments.front(), processId, keyboard, output);
    } catch (const ListenerFailure& failure) {
        errors.line(std::string("quorvel: ") + failure.what());
        return failure.code();
    }
}

}  // namespace zelvar::listener

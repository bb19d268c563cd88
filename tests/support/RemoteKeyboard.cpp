/*
 * Drives a keyboard program through a named pipe and reads its progress from its output. The pipe
 * is made first, the program is started on it, ready() opens it, and only then can send() write.
 * Each burst waits for its own acknowledgement before the next.
 */
#include "RemoteKeyboard.h"

#include <sys/stat.h>

#include <chrono>
#include <stdexcept>

#include "Eventually.h"
#include "OrdinaryUser.h"
#include "TextLines.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kA = 30;
constexpr int kBackspace = 14;

}  // namespace

std::string pressKey(int code) {
    return "press:" + std::to_string(code);
}

std::string releaseKey(int code) {
    return "release:" + std::to_string(code);
}

std::vector<std::string> tapKey(int code) {
    return {pressKey(code), releaseKey(code)};
}

// The last "text " in the output wins: after "text a" and "text ab" the result is "ab", and after
// a bare "text " it is empty.
std::string fieldText(const ChildProgram& field) {
    std::string output = field.output();
    if (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    const auto last = output.rfind("text ");
    return last == std::string::npos ? "" : output.substr(last + 5);
}

std::filesystem::path RemoteKeyboard::makePipe(const std::filesystem::path& folder) {
    const std::filesystem::path pipe = folder / "keys";
    if (::mkfifo(pipe.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make the keyboard's pipe " + pipe.string());
    }
    ownByOrdinaryUser(pipe);
    return pipe;
}

RemoteKeyboard::RemoteKeyboard(std::unique_ptr<ChildProgram> program,
                               const std::filesystem::path& pipe)
    : program_(std::move(program)), pipe_(pipe) {}

bool RemoteKeyboard::ready() {
    if (!program_->waitForOutput("ready", 1, 30s)) {
        return false;
    }
    // Opening a named pipe for writing blocks until something reads it, hence the wait for "ready"
    // first.
    keys_.open(pipe_);
    return keys_.is_open();
}

bool RemoteKeyboard::send(const std::vector<std::string>& events) {
    std::string line;
    for (const std::string& event : events) {
        line += event + ' ';
    }
    keys_ << line << std::endl;
    // The newline in the pattern keeps burst 1 from being taken as acknowledged by "sent 12".
    return program_->waitForOutput("sent " + std::to_string(++bursts_) + "\n", 1, 10s);
}

bool RemoteKeyboard::warmUp(ChildProgram& field) {
    bool typed = false;
    // A slow field may still receive several of these letters, so the loop below deletes until
    // nothing is left.
    for (int attempt = 0; attempt < 30 && !typed; ++attempt) {
        if (!send(tapKey(kA))) {
            return false;
        }
        typed = field.waitForOutput("text a", 1, 1s);
    }
    while (typed && !fieldText(field).empty()) {
        // Counting lines shows a new change even where fieldText() alone would still give the old
        // text.
        const long before = lineCount(field.output());
        typed = send(tapKey(kBackspace)) &&
                eventually([&] { return lineCount(field.output()) > before; }, 30s);
    }
    return typed;
}

}  // namespace zelvar::testing

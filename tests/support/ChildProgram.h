#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelvar::testing {

// A real program run in a working directory of the test's choosing, with its standard output and
// error kept in files beside it. Killed at the end if it still runs.
class ChildProgram {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& workingDirectory,
                 const Environment& environment = {});
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t pid() const { return pid_; }

    // The exit status once the process has ended within `timeout`; -signal when it was killed.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

    bool running();

    // Waits until standard output holds `count` lines containing `text`.
    bool waitForOutput(const std::string& text, int count, std::chrono::milliseconds timeout);

    std::string output() const;
    std::string errors() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path outputFile_;
    std::filesystem::path errorFile_;
};

// The listener program of this build.
std::filesystem::path listenerProgram();

}  // namespace zelvar::testing

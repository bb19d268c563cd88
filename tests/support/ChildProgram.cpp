/*
 * Starts a program with fork and exec, sends its output and errors to two temporary files, and
 * lets a test poll for its exit or for text it prints. The exit status is the shared state:
 * waitForExit stores it once, and running, waitForOutput and the destructor build on that. Output
 * is read anew from the file at each call, so it can be examined while the child runs and after it
 * has ended.
 */
#include "ChildProgram.h"

#include "TextLines.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zelvar::testing {
namespace {

int countOccurrences(const std::string& haystack, const std::string& needle) {
    int count = 0;
    // The search goes on behind each match, so matches do not overlap: "aa" is found twice in
    // "aaaa". The needle must not be empty, since its length is what moves the search forward.
    for (std::size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

}  // namespace

ChildProgram::ChildProgram(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingDirectory,
                           const Environment& environment) {
    static int serial = 0;
    // The pid separates test processes running side by side, the serial number the children of one
    // process.
    const std::string stem =
        "listener-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    outputFile_ = std::filesystem::temp_directory_path() / (stem + ".out");
    errorFile_ = std::filesystem::temp_directory_path() / (stem + ".err");

    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // The pointers lead into the strings of argv, which must not grow or change from here until
    // execv has used them.
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        const int out = ::open(outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errorFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        // The directory changes before execv, so a relative program path is resolved against the
        // working directory. Failure of either ends the child with 127, by _exit so that it runs
        // none of the parent's exit handlers.
        if (::chdir(workingDirectory.c_str()) != 0) {
            ::_exit(127);
        }
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
}

ChildProgram::~ChildProgram() {
    if (!status_) {
        ::kill(pid_, SIGKILL);
        // Killing is not enough: the wait also collects the child, which would otherwise stay a
        // zombie.
        waitForExit(std::chrono::seconds(5));
    }
    std::error_code ignored;
    std::filesystem::remove(outputFile_, ignored);
    std::filesystem::remove(errorFile_, ignored);
}

std::optional<int> ChildProgram::waitForExit(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        const pid_t result = ::waitpid(pid_, &status, WNOHANG);
        if (result == pid_) {
            // Exit code 3 gives 3, death by SIGKILL gives -9. Once stored, the status ends the
            // loop in later calls, so a collected pid is not waited for again.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            break;
        }
        // Checked after waitpid, so a timeout of 0 still looks once, which running relies on.
        if (std::chrono::steady_clock::now() >= until) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

bool ChildProgram::running() {
    return !waitForExit(std::chrono::milliseconds(0));
}

bool ChildProgram::waitForOutput(const std::string& text, int count,
                                 std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (countOccurrences(output(), text) < count) {
        if (std::chrono::steady_clock::now() >= until || !running()) {
            // Counts once more, because the child may have printed the text between the last count
            // and its end.
            return countOccurrences(output(), text) >= count;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string ChildProgram::output() const {
    return readFileBytes(outputFile_);
}
std::string ChildProgram::errors() const {
    return readFileBytes(errorFile_);
}

std::filesystem::path listenerProgram() {
    if (const char* path = std::getenv("ZELVAR_LISTENER")) {
        return path;
    }
    return ZELVAR_LISTENER_PATH;
}

}  // namespace zelvar::testing

#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ChildProgram.h"

namespace zelvar::testing {

// Key events as the tests' remote keyboards take them: "press:29", Linux's key codes.
std::string pressKey(int code);
std::string releaseKey(int code);
std::vector<std::string> tapKey(int code);

// The text a GTK text field of the tests' own (text_field.py, which prints "text …" at each
// change) reads now, from its output.
std::string fieldText(const ChildProgram& field);

// A person's keyboard in a Wayland session of the tests: a program of theirs (remote_keys.py,
// portal_keys.py) that reads bursts of key events from a named pipe, says "ready" once it can
// type, and "sent N" once the desktop has taken the Nth burst.
class RemoteKeyboard {
public:
    // The pipe, made for the session's user, that the program is then started to read.
    static std::filesystem::path makePipe(const std::filesystem::path& folder);

    RemoteKeyboard(std::unique_ptr<ChildProgram> program, const std::filesystem::path& pipe);

    // Whether the program says it can type (then the pipe is open).
    bool ready();
    // Sends the events as one burst; true once the desktop has taken them.
    bool send(const std::vector<std::string>& events);
    // Types a letter into `field` until it shows there (a key that comes before the field has
    // the keyboard is lost), then clears the field, each Backspace waiting for its change: true
    // once the field takes keys and reads nothing.
    bool warmUp(ChildProgram& field);

    ChildProgram& program() { return *program_; }

private:
    std::unique_ptr<ChildProgram> program_;
    std::filesystem::path pipe_;
    std::ofstream keys_;
    int bursts_ = 0;
};

}  // namespace zelvar::testing

#pragma once

namespace zelvar::listener {

// The signals that end a program politely (SIGTERM, SIGINT, SIGHUP), taken as readable events
// from the moment this is made, so that the program can undo what outlives it before it ends.
class EndSignals {
public:
    EndSignals();
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // Readable once such a signal has come.
    int descriptor() const { return descriptor_; }
    // The signal that came, or 0 when none has.
    int take();
    // Ends the program by `signal`, as it would have ended without this.
    [[noreturn]] static void endBy(int signal);

private:
    int descriptor_ = -1;
};

}  // namespace zelvar::listener

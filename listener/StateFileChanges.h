#pragma once

#include <cstdint>
#include <string>

namespace zelvar::listener {

// Whether one file of the state folder may have changed since the last ask, so that a listener
// reads it again only then and a press costs no file reads. Where the system cannot tell, every
// ask says it may have.
class StateFileChanges {
public:
    StateFileChanges(const std::string& folder, const std::string& fileName);
    ~StateFileChanges();
    StateFileChanges(const StateFileChanges&) = delete;
    StateFileChanges& operator=(const StateFileChanges&) = delete;

    // True at the first ask, and after the file was written, replaced, renamed or removed.
    bool mayHaveChanged();

private:
    std::intptr_t handle_ = -1;
    std::string fileName_;
    bool asked_ = false;
};

}  // namespace zelvar::listener

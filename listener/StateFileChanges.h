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

    // True at the first ask, and after the file was written, replaced, renamed or removed. The
    // folder is followed by its name: after it was moved or removed, the one now at its name is
    // watched (and while there is none, every ask says changed).
    bool mayHaveChanged();

private:
    bool watchFolder();

    std::intptr_t handle_ = -1;
    int watch_ = -1;  // the folder's watch, -1 while there is none
    std::string folder_;
    std::string fileName_;
    bool asked_ = false;
};

}  // namespace zelvar::listener

#include "StateFileChanges.h"

namespace zelvar::listener {

// Windows: the file is read at every press, as reading it is what tells.
StateFileChanges::StateFileChanges(const std::string&, const std::string& fileName)
    : fileName_(fileName) {}

StateFileChanges::~StateFileChanges() = default;

bool StateFileChanges::mayHaveChanged() {
    asked_ = true;
    return true;
}

}  // namespace zelvar::listener

#include <unistd.h>

#include "CurrentProcess.h"

namespace zelvar::listener {

std::string currentProcessIdText() {
    return std::to_string(static_cast<long long>(::getpid()));
}

}  // namespace zelvar::listener

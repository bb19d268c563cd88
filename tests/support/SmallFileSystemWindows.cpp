#include "SmallFileSystem.h"

namespace zelvar::testing {

// Windows has no small file system to mount as a user: the tests that need one are skipped.
SmallFileSystem::SmallFileSystem(std::filesystem::path folder)
    : folder_(std::move(folder)), mountFailure_("no small file system to mount on Windows") {}

SmallFileSystem::~SmallFileSystem() = default;

void SmallFileSystem::fill(const std::string&) {}

void SmallFileSystem::makeReadOnly() {}

}  // namespace zelvar::testing

#pragma once

#include <filesystem>
#include <string>

namespace zelvar::testing {

// A 16 KiB file system of its own mounted on a folder (a tmpfs; needs root), to show what a
// full or read-only disk does. Unmounted again at the end, which brings the folder's old
// content back.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::filesystem::path folder);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // Empty when mounted, else why not (the test is then skipped).
    const std::string& mountFailure() const { return mountFailure_; }

    // Fills every free byte with one file of its own, named `name`.
    void fill(const std::string& name = ".filler");
    void makeReadOnly();

private:
    std::filesystem::path folder_;
    std::string mountFailure_;
};

}  // namespace zelvar::testing

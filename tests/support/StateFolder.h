#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zelvar::testing {

// A fresh working directory holding an empty state folder.
class StateFolder {
public:
    StateFolder();
    ~StateFolder();

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path file(const std::string& name) const { return root_ / "assets" / name; }

    std::optional<std::string> read(const std::string& name) const;
    void write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path root_;
};

}  // namespace zelvar::testing

#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace zelvar::testing {

// Sends this process's standard output, and that of the programs it starts, into a file for as
// long as it lives, so that a test can read what the program printed.
class CapturedStdout {
public:
    CapturedStdout() {
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("stdout-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::cout.flush();
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        FILE* file = std::fopen(path_.string().c_str(), "w");
        ::dup2(::fileno(file), STDOUT_FILENO);
        std::fclose(file);
    }
    ~CapturedStdout() {
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        std::filesystem::remove(path_);
    }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    std::string text() const {
        std::cout.flush();
        std::fflush(stdout);
        std::ifstream file(path_, std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        return content.str();
    }
    bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }

private:
    std::filesystem::path path_;
    int saved_ = -1;
};

}  // namespace zelvar::testing

#pragma once

#include <cstdio>
#include <string>

namespace zelvar::listener {

// Where the listener's one-line reports go: its standard output and error in the program, a text
// in tests. Plain stdio, so that the listener carries no stream library.
class ReportLines {
public:
    virtual ~ReportLines() = default;
    virtual void line(const std::string& text) = 0;
};

// Each line written whole and in one call, as whoever reads the program's output expects, even
// when two threads report at once.
class FileReportLines : public ReportLines {
public:
    explicit FileReportLines(std::FILE* file) : file_(file) {}
    void line(const std::string& text) override {
        std::fputs((text + '\n').c_str(), file_);
        std::fflush(file_);
    }

private:
    std::FILE* file_;
};

}  // namespace zelvar::listener

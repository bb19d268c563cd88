#include "TextFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "FileReplacement.h"
#include "Utf8.h"

namespace zelvar::state {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::string describeErrno(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

}  // namespace

FileReadResult readWholeFile(const std::string& path) {
    errno = 0;
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return {std::nullopt, describeErrno("cannot open", path, errno)};
    }
    std::string content;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        content.append(buffer, count);
    }
    if (std::ferror(file.get())) {
        return {std::nullopt, describeErrno("cannot read", path, errno ? errno : EIO)};
    }
    return {std::move(content), {}};
}

FileReadResult readUtf8File(const std::string& path) {
    FileReadResult result = readWholeFile(path);
    if (!result.content) {
        return result;
    }
    if (const auto bad = firstMalformedUtf8Offset(*result.content)) {
        return {std::nullopt, "cannot decode " + path + ": not well-formed UTF-8 at byte " +
                                  std::to_string(*bad)};
    }
    return result;
}

FileWriteResult writeWholeFile(const std::string& path, std::string_view content) {
    // Beside the file, so that the rename stays on one file system; the counter and the random
    // part keep two writers (the two programs, or two threads) off each other's temporary file.
    static std::atomic<unsigned> counter{0};
    static const unsigned long long startNumber = std::random_device{}();
    const std::string temporaryPath = path + "." + std::to_string(startNumber) + "-" +
                                      std::to_string(counter.fetch_add(1)) + ".tmp";
    if (auto failure = replaceFileContent(temporaryPath, path, content)) {
        return {false, std::move(*failure)};
    }
    return {true, {}};
}

}  // namespace zelvar::state

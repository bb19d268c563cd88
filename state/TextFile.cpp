#include "TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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
    errno = 0;
    std::FILE* raw = std::fopen(path.c_str(), "wb");
    if (raw == nullptr) {
        return {false, describeErrno("cannot open", path, errno)};
    }
    const bool wroteAll = std::fwrite(content.data(), 1, content.size(), raw) == content.size();
    const int writeError = errno;
    const bool closed = std::fclose(raw) == 0;
    if (!wroteAll || !closed) {
        const int error = !wroteAll ? writeError : errno;
        return {false, describeErrno("cannot write", path, error ? error : EIO)};
    }
    return {true, {}};
}

}  // namespace zelvar::state

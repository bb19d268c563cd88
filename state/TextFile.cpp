/*
 * Reads state files whole and replaces them whole. Reading stops at a size limit, and
 * readUtf8File() adds a check of the encoding. Writing goes through a uniquely named temporary
 * file that replaceFileContent() renames over the target, and removeAbandonedTemporaryFiles()
 * later sweeps up such files by recognising their names, so the naming and isTemporaryName() must
 * change together.
 */
#include "TextFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "FileReplacement.h"
#include "Utf8.h"

namespace zelvar::state {
namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed fopen() never reaches
// fclose().
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::string describeErrno(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

}  // namespace

FileReadResult readWholeFile(const std::string& path) {
    // Cleared so that an error left by an earlier call is not reported as this one's.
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
        // Checked after each block, so a huge file costs at most one buffer beyond the limit; a
        // file of exactly the limit is still accepted.
        if (content.size() > kLongestStateFile) {
            return {std::nullopt,
                    "cannot read " + path + ": it holds more than " +
                        std::to_string(kLongestStateFile) +
                        " bytes, more than a state file does, and is left as it is",
                    true};
        }
    }
    // fread() returns 0 both at the end of the file and on an error; only ferror() tells them
    // apart. EIO stands in when errno was not set.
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

namespace {

// Named as writeWholeFile names them: the file's name, ".", two numbers joined by "-", ".tmp".
bool isTemporaryName(std::string_view name) {
    constexpr std::string_view kEnd = ".tmp";
    if (name.size() <= kEnd.size() || !name.ends_with(kEnd)) {
        return false;
    }
    name.remove_suffix(kEnd.size());
    // The last dot counts, as the file's own name may hold dots: "PID.txt.123-0.tmp" leaves
    // "123-0" as the numbers. A dot at 0 would mean no file name before them.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    const std::string_view numbers = name.substr(dot + 1);
    // Cut at the first dash; a second one would fall into the right part and fail the digit test.
    const std::size_t dash = numbers.find('-');
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(numbers.substr(0, dash)) &&
           digits(numbers.substr(dash + 1));
}

}  // namespace

FileWriteResult writeWholeFile(const std::string& path, std::string_view content) {
    // Beside the file, so that the rename stays on one file system; the counter and the random
    // part keep two writers (the two programs, or two threads) off each other's temporary file.
    static std::atomic<unsigned> counter{0};
    // Drawn once per process and shared by its threads; the counter then sets their writes apart.
    static const unsigned long long startNumber = std::random_device{}();
    const std::string temporaryPath = path + "." + std::to_string(startNumber) + "-" +
                                      std::to_string(counter.fetch_add(1)) + ".tmp";
    if (auto failure = replaceFileContent(temporaryPath, path, content)) {
        return {false, std::move(*failure)};
    }
    return {true, {}};
}

void removeAbandonedTemporaryFiles(const std::string& folder) {
    // A write lasts milliseconds; one whose file is older than this is no longer going on.
    constexpr std::chrono::seconds kAge{10};
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields an empty range instead of
    // an exception, and nothing is swept.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (isTemporaryName(entry.path().filename().string())) {
            removeIfAbandoned(entry.path().string(), kAge);
        }
    }
}

}  // namespace zelvar::state

// The temporary files a writer killed in the middle of its write leaves beside the state files go;
// those still being written, and other files, stay.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "StateFolder.h"
#include "TextFile.h"

namespace {

using zelvar::testing::StateFolder;

void writeAgedFile(const std::filesystem::path& path, std::chrono::seconds age) {
    std::ofstream(path) << "17";
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

TEST(TemporaryFileSweep, RemovesOnlyAbandonedTemporaryFiles) {
    StateFolder folder;
    const std::filesystem::path assets = folder.root() / "assets";
    const auto abandoned = assets / "PID.txt.3735928559-0.tmp";
    const auto beingWritten = assets / "currentHotkey.txt.42-7.tmp";
    const auto justMade = assets / "PID.txt.42-8.tmp";
    const auto notOurs = assets / "notes.tmp";
    const auto stateFile = assets / "PID.txt";
    writeAgedFile(abandoned, std::chrono::seconds(60));
    writeAgedFile(beingWritten, std::chrono::seconds(60));
    writeAgedFile(justMade, std::chrono::seconds(0));
    writeAgedFile(notOurs, std::chrono::seconds(60));
    writeAgedFile(stateFile, std::chrono::seconds(60));
    // A writer that lives holds its file, however slow it is.
    const int writer = ::open(beingWritten.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    zelvar::state::removeAbandonedTemporaryFiles(assets.string());

    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_TRUE(std::filesystem::exists(beingWritten));
    EXPECT_TRUE(std::filesystem::exists(justMade));
    EXPECT_TRUE(std::filesystem::exists(notOurs));
    EXPECT_TRUE(std::filesystem::exists(stateFile));
    ::close(writer);
}

// A write in progress holds its temporary file until it is renamed into place.
TEST(TemporaryFileSweep, AWriteLeavesNoTemporaryFileAndTheFileWhole) {
    StateFolder folder;
    const std::filesystem::path assets = folder.root() / "assets";
    ASSERT_TRUE(zelvar::state::writeWholeFile((assets / "PID.txt").string(), "4242").written);
    zelvar::state::removeAbandonedTemporaryFiles(assets.string());
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(assets)) {
        ++files;
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(zelvar::state::readWholeFile((assets / "PID.txt").string()).content, "4242");
}

}  // namespace

/*
 * Checks that writing a state file either replaces it completely or leaves the old content and
 * reports the reason. The parameterised tests run each kind of write on a small file system
 * mounted over the state folder, which can be filled up or made read-only. Since the programs
 * report failures in different ways, each table entry wraps its write in a function that returns
 * the reported text, empty on success. A separate test covers a state file that is a symbolic
 * link.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ScopedWorkingDirectory.h"
#include "SmallFileSystem.h"
#include "StateFileOperations.h"
#include "StateFolder.h"
#include "StatePaths.h"
#include "TextFile.h"

namespace zelvar::state {
namespace {

using zelvar::testing::ScopedWorkingDirectory;
using zelvar::testing::SmallFileSystem;
using zelvar::testing::StateFolder;

// One state file and the write that each program makes of it; gives what was reported.
struct StateFileWrite {
    const char* file;
    const char* oldContent;
    std::function<std::string()> write;
};

void PrintTo(const StateFileWrite& write, std::ostream* out) {
    *out << write.file;
}

std::string reasonOrNothing(const std::optional<std::string>& reason) {
    return reason.value_or("");
}

const StateFileWrite kWrites[] = {
    {"PID.txt", "31337",
     [] {
         const FileWriteResult written = writeWholeFile(kPidFilePath, "4242");
         return written.written ? std::string() : written.error;
     }},
    {"currentHotkey.txt", "ctrl + alt + s",
     [] {
         // The reason comes from the return value here, so what goes to the stream is not looked
         // at.
         std::ostringstream diagnostics;
         return reasonOrNothing(writeHotkey("ctrl + shift + arrow up + a", diagnostics));
     }},
    {"newuser.txt", "true",
     [] {
         // For this write the printed diagnostics are the report, so an empty stream means
         // success.
         std::ostringstream diagnostics;
         setNewUser(diagnostics);
         return diagnostics.str();
     }},
};

class StateFileOnSmallDisk : public ::testing::TestWithParam<StateFileWrite> {
protected:
    void SetUp() override {
        // Where the small file system cannot be mounted, the test is skipped with the reason
        // instead of failing. GTEST_SKIP returns from SetUp, so the old content is not written
        // then.
        if (!disk.mountFailure().empty()) {
            GTEST_SKIP() << disk.mountFailure();
        }
        // Runs after the members are constructed, so the old content lands on the mounted file
        // system and not in the directory beneath it.
        folder.write(GetParam().file, GetParam().oldContent);
    }

    // The state folder holds its file, the filler and nothing else: no temporary file is left.
    void expectOnlyTheFileAndTheFiller() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder.root() / "assets")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == GetParam().file || name == ".filler") << name;
        }
    }

    // The order matters: the other two members are built from the folder's root, and destruction
    // runs backwards, so the folder goes last, after the mount and the working directory.
    StateFolder folder;
    SmallFileSystem disk{folder.root() / "assets"};
    ScopedWorkingDirectory inFolder{folder.root()};
};

TEST_P(StateFileOnSmallDisk, AFullDiskKeepsTheOldContentAndSaysSo) {
    // Comes after SetUp has stored the old content, so the space runs out just for the new write.
    disk.fill();
    const std::string reported = GetParam().write();
    EXPECT_NE(reported.find("No space left on device"), std::string::npos) << reported;
    EXPECT_EQ(folder.read(GetParam().file), GetParam().oldContent);
    expectOnlyTheFileAndTheFiller();
}

TEST_P(StateFileOnSmallDisk, AReadOnlyDiskKeepsTheOldContentAndSaysSo) {
    disk.makeReadOnly();
    const std::string reported = GetParam().write();
    // This and the message for a full disk are the system's own error texts, so the cause must
    // reach the report and not be replaced by a general phrase.
    EXPECT_NE(reported.find("Read-only file system"), std::string::npos) << reported;
    EXPECT_EQ(folder.read(GetParam().file), GetParam().oldContent);
}

TEST_P(StateFileOnSmallDisk, AWriteThatFitsLeavesNoTemporaryFile) {
    EXPECT_EQ(GetParam().write(), "");
    // Each entry writes something other than its old content, for instance "4242" over "31337", so
    // unchanged content means that the write did nothing.
    EXPECT_NE(folder.read(GetParam().file), GetParam().oldContent);
    expectOnlyTheFileAndTheFiller();
}

INSTANTIATE_TEST_SUITE_P(EachFile, StateFileOnSmallDisk, ::testing::ValuesIn(kWrites),
                         [](const auto& info) {
                             // Test names may not contain a dot, so "PID.txt" becomes "PID".
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// Renaming a finished file into place replaces the link itself, while opening the path for writing
// would follow it and overwrite the target. The link must therefore end up as a regular file with
// the new content, and the file outside must keep its own.
TEST(StateFileWrite, ASymbolicLinkIsReplacedNotWrittenThrough) {
    StateFolder folder;
    ScopedWorkingDirectory inFolder{folder.root()};
    const std::filesystem::path outside = folder.root() / "outside.txt";
    { std::ofstream(outside) << "precious"; }
    std::filesystem::create_symlink(outside, folder.file("PID.txt"));

    ASSERT_TRUE(writeWholeFile(kPidFilePath, "4242").written);
    EXPECT_FALSE(std::filesystem::is_symlink(folder.file("PID.txt")));
    EXPECT_EQ(folder.read("PID.txt"), "4242");
    std::ifstream kept(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");
}

}  // namespace
}  // namespace zelvar::state

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "StateFileChanges.h"
#include "StateFolder.h"
#include "TextFile.h"

namespace zelvar::listener {
namespace {

using zelvar::testing::StateFolder;

struct ChangeCase {
    const char* name;
    std::function<void(const StateFolder&)> change;
    bool seen;
};

void PrintTo(const ChangeCase& change, std::ostream* out) {
    *out << change.name;
}

class StateFileChangesTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(StateFileChangesTest, TellsWhetherTheFileMayHaveChanged) {
    StateFolder folder;
    folder.write("PID.txt", "17");
    StateFileChanges changes(folder.file("").string(), "PID.txt");
    EXPECT_TRUE(changes.mayHaveChanged());  // the first ask: the file must be read once
    EXPECT_FALSE(changes.mayHaveChanged());
    GetParam().change(folder);
    EXPECT_EQ(changes.mayHaveChanged(), GetParam().seen);
    EXPECT_FALSE(changes.mayHaveChanged());  // each change is told once
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StateFileChangesTest,
    ::testing::Values(
        ChangeCase{"written_in_place", [](const StateFolder& f) { f.write("PID.txt", "18"); },
                   true},
        ChangeCase{
            "replaced_by_a_rename",
            [](const StateFolder& f) { state::writeWholeFile(f.file("PID.txt").string(), "18"); },
            true},
        ChangeCase{"removed",
                   [](const StateFolder& f) { std::filesystem::remove(f.file("PID.txt")); }, true},
        ChangeCase{"another_file_written",
                   [](const StateFolder& f) { f.write("currentHotkey.txt", "ctrl + a"); }, false},
        ChangeCase{"only_read", [](const StateFolder& f) { static_cast<void>(f.read("PID.txt")); },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// Sync and backup tools move the folder away and make a new one in its place: the new one is
// the state folder, and changes to its file are seen.
TEST(StateFileChangesFolder, AFolderMovedAwayIsFollowedByItsName) {
    StateFolder folder;
    folder.write("PID.txt", "17");
    const std::filesystem::path assets = folder.root() / "assets";
    StateFileChanges changes(assets.string(), "PID.txt");
    EXPECT_TRUE(changes.mayHaveChanged());
    std::filesystem::rename(assets, folder.root() / "assets.old");
    EXPECT_TRUE(changes.mayHaveChanged());  // gone: the name holds nothing to watch yet
    std::filesystem::create_directory(assets);
    folder.write("PID.txt", "17");
    EXPECT_TRUE(changes.mayHaveChanged());
    EXPECT_FALSE(changes.mayHaveChanged());
    folder.write("PID.txt", "18");
    EXPECT_TRUE(changes.mayHaveChanged());
    // The moved folder is no longer the state folder.
    std::ofstream(folder.root() / "assets.old" / "PID.txt") << "19";
    EXPECT_FALSE(changes.mayHaveChanged());
}

}  // namespace
}  // namespace zelvar::listener

/*
 * Checks how the hotkey, the process id and the new-user flag are read from and written to small
 * text files. Each test gets a fresh state folder as its working directory and a string stream
 * that collects the diagnostics. The parameterised tests write one file, or leave it out, and
 * compare the value read; the others cover oversized files, a missing folder and repeated writes.
 * What is checked throughout is which failures give a default, and which of them also print a
 * line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ScopedWorkingDirectory.h"
#include "StateFileOperations.h"
#include "StateFolder.h"
#include "TextLines.h"

namespace zelvar::state {
namespace {

using zelvar::testing::ScopedWorkingDirectory;
using zelvar::testing::StateFolder;

class StateFileOperations : public ::testing::Test {
protected:
    // Leaves the root, which is the working directory, in place, so that just the files below
    // "assets" are out of reach.
    void removeFolder() { std::filesystem::remove_all(folder.root() / "assets"); }
    // The one diagnostic line printed, or "" when nothing was printed.
    std::string printed() const { return diagnostics.str(); }

    StateFolder folder;
    // The functions under test are given no path, so they depend on the working directory. This
    // must stay below folder, whose root it is built from.
    ScopedWorkingDirectory inFolder{folder.root()};
    // Collects across calls, so a test that checks several messages has to empty it in between.
    std::ostringstream diagnostics;
};

struct HotkeyReadCase {
    const char* label;
    std::optional<std::string> fileContent;  // no file when empty
    std::string expected;
    bool diagnosed;
};

void PrintTo(const HotkeyReadCase& read, std::ostream* out) {
    *out << read.label;
}

// TEST_P needs the parameter interface added here, because the fixture itself is a plain Test that
// TEST_F uses too.
class HotkeyRead : public StateFileOperations,
                   public ::testing::WithParamInterface<HotkeyReadCase> {};

TEST_P(HotkeyRead, GivesTheContentUnchangedOrTheEmptyText) {
    if (GetParam().fileContent) {
        folder.write("currentHotkey.txt", *GetParam().fileContent);
    }
    EXPECT_EQ(loadCurrentHotkey(diagnostics), GetParam().expected);
    if (GetParam().diagnosed) {
        // A result of 0 from rfind with position 0 means that the text starts with the prefix.
        EXPECT_EQ(printed().rfind("Error loading hotkey: ", 0), 0u) << printed();
        EXPECT_EQ(zelvar::testing::lineCount(printed()), 1);
    } else {
        EXPECT_EQ(printed(), "");
    }
}

// The limit is inclusive: kLongestStateFile bytes are read whole, and one more gives the empty
// text and a diagnostic. "\xE9" is invalid because in UTF-8 this byte opens a sequence of three
// and nothing follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotkeyRead,
    ::testing::Values(HotkeyReadCase{"plain", "ctrl + alt + a", "ctrl + alt + a", false},
                      HotkeyReadCase{"line break kept", "ctrl + a\n", "ctrl + a\n", false},
                      HotkeyReadCase{"crlf kept", " ctrl + a\r\n", " ctrl + a\r\n", false},
                      HotkeyReadCase{"empty", "", "", false},
                      HotkeyReadCase{"non ascii", "ctrl + \xC3\x9F", "ctrl + \xC3\x9F", false},
                      HotkeyReadCase{"invalid utf8", "ctrl + \xE9", "", true},
                      HotkeyReadCase{"missing file", std::nullopt, "", true},
                      HotkeyReadCase{"as long as a state file may be",
                                     std::string(kLongestStateFile, 'a'),
                                     std::string(kLongestStateFile, 'a'), false},
                      HotkeyReadCase{"longer", std::string(kLongestStateFile + 1, 'a'), "", true}),
    [](const auto& info) {
        // Test names may not contain spaces, so "line break kept" becomes "line_break_kept".
        std::string name = info.param.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Ten megabytes in the hotkey file are not read into memory; the file is left as it is, and the
// read tells it from a hotkey file that holds none.
TEST_F(StateFileOperations, AFileFarLongerThanAnyStateFileIsNotReadAndIsLeftAsItIs) {
    const std::string huge(10 * 1024 * 1024, 'x');
    folder.write("currentHotkey.txt", huge);
    // The leading digit matters: a reader that looked only at the beginning could take 1 for the
    // process id.
    folder.write("PID.txt", "1" + huge);
    const FileReadResult read = readCurrentHotkey(diagnostics);
    EXPECT_FALSE(read.content.has_value());
    EXPECT_TRUE(read.tooLong);
    EXPECT_NE(printed().find("holds more than 4096 bytes"), std::string::npos) << printed();
    EXPECT_EQ(loadPID(diagnostics), std::nullopt);
    EXPECT_EQ(folder.read("currentHotkey.txt"), huge);
    EXPECT_EQ(folder.read("PID.txt"), "1" + huge);

    folder.write("currentHotkey.txt", "");
    EXPECT_FALSE(readCurrentHotkey(diagnostics).tooLong);
}

TEST_F(StateFileOperations, MissingFolderGivesEveryDefaultAndEveryWriteSaysSo) {
    removeFolder();
    EXPECT_EQ(loadCurrentHotkey(diagnostics), "");
    EXPECT_NE(printed().find("Error loading hotkey: "), std::string::npos);
    // Emptied after each step, because the checks for how the text begins would otherwise see the
    // earlier message.
    diagnostics.str("");

    EXPECT_EQ(loadPID(diagnostics), std::nullopt);
    EXPECT_EQ(printed().rfind("Error loading PID: ", 0), 0u) << printed();
    diagnostics.str("");

    EXPECT_TRUE(isNewUser());

    writeHotkey("ctrl + a", diagnostics);
    EXPECT_EQ(printed().rfind("Error writing to file: ", 0), 0u) << printed();
    diagnostics.str("");

    setNewUser(diagnostics);
    EXPECT_EQ(printed().rfind("Error writing to file: ", 0), 0u) << printed();
    // A failed write must not create the folder either.
    EXPECT_FALSE(std::filesystem::exists(folder.root() / "assets"));
}

TEST_F(StateFileOperations, WritesReplaceTheWholeFileWithNoLineBreakOrMark) {
    // Longer than the text written next, so anything left of the old content would show.
    folder.write("currentHotkey.txt", "ctrl + shift + arrow up + a");
    writeHotkey("ctrl + b", diagnostics);
    EXPECT_EQ(folder.read("currentHotkey.txt"), "ctrl + b");
    writeHotkey("", diagnostics);
    EXPECT_EQ(folder.read("currentHotkey.txt"), "");
    writeHotkey("ctrl + \xC3\x9F", diagnostics);
    EXPECT_EQ(folder.read("currentHotkey.txt"), "ctrl + \xC3\x9F");

    folder.write("newuser.txt", "true and much more text");
    setNewUser(diagnostics);
    EXPECT_EQ(folder.read("newuser.txt"), "false");
    EXPECT_EQ(printed(), "");
}

struct PidCase {
    std::optional<std::string> fileContent;
    std::optional<std::int64_t> expected;
    bool diagnosed;
};

void PrintTo(const PidCase& pid, std::ostream* out) {
    *out << (pid.fileContent ? '"' + *pid.fileContent + '"' : "no file");
}

class PidRead : public StateFileOperations, public ::testing::WithParamInterface<PidCase> {};

// Tells two kinds of missing number apart: a file that can be read but holds no usable number
// gives none silently, while a missing file or invalid UTF-8 also prints a diagnostic.
TEST_P(PidRead, ReadsTheNumberRule) {
    if (GetParam().fileContent) {
        folder.write("PID.txt", *GetParam().fileContent);
    }
    EXPECT_EQ(loadPID(diagnostics), GetParam().expected);
    EXPECT_EQ(printed().rfind("Error loading PID: ", 0) == 0, GetParam().diagnosed) << printed();
    if (!GetParam().diagnosed) {
        EXPECT_EQ(printed(), "");
    }
}

// White space around the number is dropped, so " 10432\r\n" gives 10432. Twenty nines exceed the
// largest 64-bit value, 9223372036854775807, and give none. The literal with "\xFF" is split
// because a hex escape would otherwise take in the digits 12.
INSTANTIATE_TEST_SUITE_P(Cases, PidRead,
                         ::testing::Values(PidCase{"10432", 10432, false},
                                           PidCase{" 10432\r\n", 10432, false},
                                           PidCase{"letters", std::nullopt, false},
                                           PidCase{"", std::nullopt, false},
                                           PidCase{"99999999999999999999", std::nullopt, false},
                                           PidCase{"\xFF"
                                                   "12",
                                                   std::nullopt, true},
                                           PidCase{std::nullopt, std::nullopt, true}));

struct NewUserCase {
    std::optional<std::string> fileContent;
    bool expected;
};

void PrintTo(const NewUserCase& flag, std::ostream* out) {
    *out << (flag.fileContent ? '"' + *flag.fileContent + '"' : "no file");
}

class NewUserRead : public StateFileOperations,
                    public ::testing::WithParamInterface<NewUserCase> {};

TEST_P(NewUserRead, IsNewExactlyForTrueInAnyCase) {
    if (GetParam().fileContent) {
        folder.write("newuser.txt", *GetParam().fileContent);
    }
    EXPECT_EQ(isNewUser(), GetParam().expected);
}

// Unlike the process id, the flag is not trimmed: "true\n" and " true" do not count as new. An
// empty file does not either, whereas a missing one does.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewUserRead,
    ::testing::Values(NewUserCase{"true", true}, NewUserCase{"TRUE", true},
                      NewUserCase{"True", true}, NewUserCase{"true\n", false},
                      NewUserCase{" true", false}, NewUserCase{"false", false},
                      NewUserCase{"", false}, NewUserCase{"yes", false},
                      // Not UTF-8: the read fails, and a failed read counts as new.
                      NewUserCase{"tru\xE9", true}, NewUserCase{std::nullopt, true}));

TEST_F(StateFileOperations, MissingFolderMeansANewUser) {
    removeFolder();
    EXPECT_TRUE(isNewUser());
    EXPECT_EQ(printed(), "");
}

}  // namespace
}  // namespace zelvar::state

/*
 * Runs the listener in-process against a scripted keyboard and a state folder made for each test,
 * then checks the exit status, the reported lines, the typed text and what PID.txt and
 * currentHotkey.txt hold. Script entries run one by one as the listener waits, so a test can
 * change the files in the middle of a run. The id in PID.txt decides how a press ends: while it is
 * the listener's own, the press types; once it differs, the run returns without typing. The last
 * two tests leave the keyboard out and set two threads against each other over the start lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "FakeKeyboard.h"
#include "ListenerFailure.h"
#include "ListenerProgram.h"
#include "ListenerStartLock.h"
#include "ScopedWorkingDirectory.h"
#include "StateFolder.h"
#include "StatePaths.h"
#include "TextLines.h"

namespace zelvar::listener {
namespace {

using zelvar::testing::FakeKeyboard;
using zelvar::testing::ScopedWorkingDirectory;
using zelvar::testing::StateFolder;

// Handed to runListener as text in place of the real process id, so the expected file contents are
// fixed.
constexpr const char* kOwnPid = "4242";

// The lines a run reported, as one text.
class CollectedLines : public ReportLines {
public:
    void line(const std::string& text) override { text_ += text + "\n"; }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

// The state folder is not an argument of runListener: the run finds it through the working
// directory, which inFolder sets.
class ListenerProgram : public ::testing::Test {
protected:
    int run(const std::vector<std::string>& arguments) {
        return runListener(arguments, kOwnPid, keyboard, output, errors);
    }
    // Makes a scripted press that changes PID.txt before the listener looks at it, so that same
    // press already sees the new id. The content is captured by value because the press runs after
    // this call has returned.
    FakeKeyboard::Press rewritePid(const std::string& content) {
        return [this, content] { folder.write("PID.txt", content); };
    }
    // A press that leaves the files alone, so the listener still finds its own id and types.
    static void press() {}

    StateFolder folder;
    // Must stay below folder: members are built in order of declaration, and this one needs
    // folder's root. In reverse order, it is also destroyed while the folder object still exists.
    ScopedWorkingDirectory inFolder{folder.root()};
    FakeKeyboard keyboard;
    CollectedLines output;
    CollectedLines errors;
};

class WrongArgumentCount : public ListenerProgram,
                           public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(WrongArgumentCount, PrintsUsageAndTouchesNoStateFile) {
    // Both files start with another listener's values, so a write by the refused run would show.
    folder.write("PID.txt", "17");
    folder.write("currentHotkey.txt", "ctrl + b");
    EXPECT_EQ(run(GetParam()), 1);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the usage line.
    EXPECT_EQ(output.str().rfind("Usage: ", 0), 0u);
    EXPECT_NE(output.str().find("<hotkey>"), std::string::npos);
    EXPECT_EQ(zelvar::testing::lineCount(output.str()), 1);
    EXPECT_EQ(folder.read("PID.txt"), "17");
    EXPECT_EQ(folder.read("currentHotkey.txt"), "ctrl + b");
    EXPECT_TRUE(keyboard.taken.empty());
}

// No hotkey at all, one hotkey split into three words as a shell passes it without quotes, and two
// whole hotkeys.
INSTANTIATE_TEST_SUITE_P(Counts, WrongArgumentCount,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"ctrl", "+", "a"},
                                           std::vector<std::string>{"ctrl + a", "ctrl + b"}));

TEST_F(ListenerProgram, RecordsItselfOnceItHasTheKeysThenTypesAtEveryPressUntilHandedOver) {
    folder.write("PID.txt", "17");
    folder.write("currentHotkey.txt", "ctrl + b");
    std::string atConfirm;
    // Reads the files at the moment of confirmation; looking after the run would not show whether
    // they were written before it or later.
    keyboard.onConfirm = [&] {
        atConfirm = *folder.read("PID.txt") + "|" + *folder.read("currentHotkey.txt");
    };
    // Two presses find 4242 and type one character each. The third writes 5151 first, so it types
    // nothing and ends the run: three waits, two characters.
    keyboard.script({press, press, rewritePid("5151")});
    EXPECT_EQ(run({"ctrl + alt + a"}), 0);
    EXPECT_EQ(keyboard.taken, std::vector<std::string>{"ctrl + alt + a"});
    // Older listeners are told to end only once both files name this one.
    EXPECT_EQ(atConfirm, "4242|ctrl + alt + a");
    EXPECT_EQ(keyboard.typed, U"\u00DF\u00DF");
    EXPECT_EQ(keyboard.waits, 3);
    EXPECT_EQ(output.str(), "Listening for hotkey \"ctrl + alt + a\"\n");
    EXPECT_EQ(errors.str(), "");
}

// Keys lent to a newer listener come back when it ends before taking over. Where it had recorded
// itself, the files name this listener again, as before its start; where a third listener is
// named, they are that one's.
struct KeysBackCase {
    const char* label;
    const char* pidAtReturn;
    const char* hotkeyAtReturn;
    const char* pidAfter;
    const char* hotkeyAfter;
    std::u32string typedAfter;
};

// GoogleTest finds this overload by argument type and prints the label in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const KeysBackCase& keysBack, std::ostream* out) {
    *out << keysBack.label;
}

class KeysBack : public ListenerProgram, public ::testing::WithParamInterface<KeysBackCase> {};

TEST_P(KeysBack, TheFilesNameThisListenerAgainOnlyWhereTheBorrowerHadRecordedItself) {
    const KeysBackCase& keysBack = GetParam();
    // The first entry goes with the KeysBack wake below and sets what the files say when the keys
    // return. It is not a press: with 4242 in PID.txt it would otherwise type a third character.
    keyboard.script({[&] {
                         folder.write("PID.txt", keysBack.pidAtReturn);
                         folder.write("currentHotkey.txt", keysBack.hotkeyAtReturn);
                     },
                     press, press, rewritePid("9999")});
    // 5151 is the borrower's id, to be compared with PID.txt. In the first case they match, so the
    // files get 4242 and "ctrl + alt + a" back, two presses type, and the last entry leaves 9999.
    // With 6161 they differ, the files stay, and the next press ends the run before 9999 is
    // written.
    keyboard.scriptWakes({KeyboardWake{KeyboardWake::Reason::KeysBack, "5151"}});
    EXPECT_EQ(run({"ctrl + alt + a"}), 0);
    EXPECT_EQ(folder.read("PID.txt"), keysBack.pidAfter);
    EXPECT_EQ(folder.read("currentHotkey.txt"), keysBack.hotkeyAfter);
    EXPECT_EQ(keyboard.typed, keysBack.typedAfter);
}

INSTANTIATE_TEST_SUITE_P(Borrowers, KeysBack,
                         ::testing::Values(
                             // It recorded itself and ended before it could take over: ours again,
                             // typing on until a newer listener takes over for good.
                             KeysBackCase{"recorded", "5151", "alt + ctrl + a", "9999",
                                          "ctrl + alt + a", U"\u00DF\u00DF"},
                             KeysBackCase{"not recorded", "4242", "ctrl + alt + a", "9999",
                                          "ctrl + alt + a", U"\u00DF\u00DF"},
                             // The third listener is the newest: this one ends at its next press.
                             KeysBackCase{"a third listener named", "6161", "ctrl + alt + z",
                                          "6161", "ctrl + alt + z", U""}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "not recorded" becomes "not_recorded".
                             std::string name = info.param.label;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// A listener of another state folder took the keys over: this folder's files still name this
// listener, but it can no longer hear its hotkey, so it ends and says why.
TEST_F(ListenerProgram, TakenOverFromAnotherFolderEndsWithALine) {
    keyboard.script({press});
    keyboard.scriptWakes({KeyboardWake{KeyboardWake::Reason::TakenOver, {}}});
    EXPECT_EQ(run({"ctrl + alt + a"}), kHandedOver);
    EXPECT_EQ(keyboard.typed, U"");
    EXPECT_NE(output.str().find("taken over by a listener of another state folder"),
              std::string::npos)
        << output.str();
    EXPECT_EQ(folder.read("PID.txt"), kOwnPid);
}

class RefusedHotkey : public ListenerProgram, public ::testing::WithParamInterface<ExitCode> {};

// A listener that cannot listen changes nothing: the one the files name goes on.
TEST_P(RefusedHotkey, LeavesTheStateFilesAndOlderListenersAsTheyWere) {
    folder.write("PID.txt", "17");
    folder.write("currentHotkey.txt", "ctrl + b");
    // The same failure is tried with several codes, because the code it carries has to come back
    // as the exit status.
    keyboard.refuseWith(ListenerFailure(GetParam(), "cannot listen"));
    EXPECT_EQ(run({"ctrl + foo"}), GetParam());
    EXPECT_EQ(errors.str(), "quorvel: cannot listen\n");
    EXPECT_EQ(output.str(), "");
    EXPECT_EQ(folder.read("PID.txt"), "17");
    EXPECT_EQ(folder.read("currentHotkey.txt"), "ctrl + b");
    EXPECT_EQ(keyboard.confirmations, 0);
}

INSTANTIATE_TEST_SUITE_P(Statuses, RefusedHotkey,
                         ::testing::Values(kUnknownKeyName, kHotkeyInUse, kDisplayUnavailable));

TEST_F(ListenerProgram, TheArgumentIsStoredUnchanged) {
    keyboard.script({rewritePid("1")});
    // Leading and doubled spaces, the two UTF-8 bytes of one character and a final line break:
    // trimming or normalising on the way to the file or the keyboard would show here.
    EXPECT_EQ(run({" ctrl +  + \xC3\x9F\n"}), 0);
    EXPECT_EQ(folder.read("currentHotkey.txt"), " ctrl +  + \xC3\x9F\n");
    EXPECT_EQ(keyboard.taken.front(), " ctrl +  + \xC3\x9F\n");
}

struct PidContentCase {
    std::string content;
    bool ours;
};

void PrintTo(const PidContentCase& pid, std::ostream* out) {
    *out << '"' << pid.content << '"';
}

class PidComparison : public ListenerProgram,
                      public ::testing::WithParamInterface<PidContentCase> {};

// The first line is compared as text: only the exact digits are ours.
TEST_P(PidComparison, TypesOnlyWhenTheFirstLineIsExactlyItsId) {
    // The second entry is needed for the matching case, which types once and would go on
    // listening. In the other cases the first press already ends the run, still with status 0.
    keyboard.script({rewritePid(GetParam().content), rewritePid("other")});
    EXPECT_EQ(run({"ctrl + a"}), 0);
    EXPECT_EQ(keyboard.typed, GetParam().ours ? U"\u00DF" : U"");
}

// A line break counts as part of the line, so "4242\n" is not ours although its digits match.
// Comparing as numbers would wrongly accept " 4242" and "04242".
INSTANTIATE_TEST_SUITE_P(
    Contents, PidComparison,
    ::testing::Values(PidContentCase{"4242", true}, PidContentCase{"4242\n", false},
                      PidContentCase{"4242\nmore", false}, PidContentCase{" 4242", false},
                      PidContentCase{"04242", false}, PidContentCase{"424", false},
                      PidContentCase{"", false}, PidContentCase{"5151", false}));

TEST_F(ListenerProgram, ADeletedPidFileEndsWithAFailureAndTypesNothing) {
    // The file vanishes during a press, after the listener has recorded itself. Unlike an empty
    // file, which counts as a handover with status 0, a missing one is a failure.
    keyboard.script({[&] { std::filesystem::remove(folder.file("PID.txt")); }});
    EXPECT_EQ(run({"ctrl + a"}), kStateFileFailure);
    EXPECT_EQ(keyboard.typed, U"");
    EXPECT_NE(errors.str().find("assets/PID.txt"), std::string::npos) << errors.str();
    EXPECT_EQ(zelvar::testing::lineCount(errors.str()), 1);
}

TEST_F(ListenerProgram, AMissingStateFolderFailsBeforeTakingTheKeys) {
    std::filesystem::remove_all(folder.root() / "assets");
    EXPECT_EQ(run({"ctrl + a"}), kStateFileFailure);
    EXPECT_TRUE(keyboard.taken.empty());
    EXPECT_NE(errors.str().find("assets"), std::string::npos) << errors.str();
    EXPECT_EQ(zelvar::testing::lineCount(errors.str()), 1);
}

TEST_F(ListenerProgram, APidFileThatCannotBeReplacedKeepsTheOlderListener) {
    folder.write("currentHotkey.txt", "ctrl + b");
    // Turns PID.txt itself into a directory with something in it, which a file can neither be
    // written to nor renamed over, whatever rights the test runs with.
    std::filesystem::create_directories(folder.file("PID.txt") / "in the way");
    EXPECT_EQ(run({"ctrl + a"}), kStateFileFailure);
    EXPECT_NE(errors.str().find("assets/PID.txt"), std::string::npos) << errors.str();
    EXPECT_EQ(folder.read("currentHotkey.txt"), "ctrl + b");
    EXPECT_EQ(keyboard.confirmations, 0);
}

TEST_F(ListenerProgram, AHotkeyFileThatCannotBeReplacedPutsTheOldPidBack) {
    folder.write("PID.txt", "17");
    std::filesystem::create_directories(folder.file("currentHotkey.txt") / "in the way");
    EXPECT_EQ(run({"ctrl + a"}), kStateFileFailure);
    EXPECT_NE(errors.str().find("assets/currentHotkey.txt"), std::string::npos) << errors.str();
    // The two files must not end up naming different listeners, so a failure on the hotkey file
    // has to leave 17 here.
    EXPECT_EQ(folder.read("PID.txt"), "17");
    EXPECT_EQ(keyboard.confirmations, 0);
}

TEST_F(ListenerProgram, AKeyboardFailureWhileListeningBecomesTheExitStatusAndOneLine) {
    // Thrown from inside the wait, after a successful start, so the failure has to be caught
    // around the listening loop as well.
    keyboard.script({[] { throw ListenerFailure(kHotkeyInUse, "hotkey taken"); }});
    EXPECT_EQ(run({"ctrl + a"}), kHotkeyInUse);
    EXPECT_EQ(errors.str(), "quorvel: hotkey taken\n");
}

// Listeners started together take over one after another.
TEST(ListenerStartLockTest, ASecondStartWaitsUntilTheFirstHasTakenOver) {
    StateFolder folder;
    ScopedWorkingDirectory inFolder{folder.root()};
    // Held through a pointer so that the test can release it midway. Both locks are in one
    // process, so the lock must also exclude a second holder there; POSIX record locks, which
    // belong to the process, would not.
    auto first = std::make_unique<ListenerStartLock>(state::kStateFolder);
    std::atomic<bool> secondHasIt{false};
    std::thread second([&] {
        const ListenerStartLock lock(state::kStateFolder);
        secondHasIt = true;
    });
    // Gives the second thread time to reach the lock. The default waiting limit must be longer
    // than this, since a failure thrown in that thread has no handler and would end the whole test
    // program.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(secondHasIt);
    // Has to come before the join, which would otherwise wait for a thread that is itself waiting
    // for this lock.
    first.reset();
    second.join();
    EXPECT_TRUE(secondHasIt);
}

// A start stuck while it holds the lock (a stopped process) keeps a later one waiting only so
// long; the later one then names the holder.
TEST(ListenerStartLockTest, AStartHeldUpTooLongFailsAndNamesTheHolder) {
    StateFolder folder;
    ScopedWorkingDirectory inFolder{folder.root()};
    const ListenerStartLock held(state::kStateFolder);
    // Written by the second thread and read only after the join, so neither this nor the duration
    // needs to be atomic.
    std::optional<ListenerFailure> refused;
    std::chrono::steady_clock::duration waited{};
    std::thread second([&] {
        const auto asked = std::chrono::steady_clock::now();
        try {
            const ListenerStartLock lock(state::kStateFolder, std::chrono::milliseconds(300));
        } catch (const ListenerFailure& failure) {
            refused = failure;
        }
        waited = std::chrono::steady_clock::now() - asked;
    });
    second.join();
    // Stops the test here, because the lines below dereference the optional.
    ASSERT_TRUE(refused.has_value()) << "the second start got the lock";
    EXPECT_EQ(refused->code(), kStateFolderBusy);
    // Where the system tells who holds it (Linux, whose /proc names this process), the holder is
    // named.
    const std::string what = refused->what();
    std::error_code noProc;
    // /proc/self is a link to the directory named after the process id, so /proc/4321 gives
    // "process 4321". The error code overload reports a missing /proc instead of throwing. The
    // holder is this very process, as the test thread has the lock.
    const auto self = std::filesystem::canonical("/proc/self", noProc);
    const std::string holder =
        noProc ? std::string("another process") : "process " + self.filename().string();
    EXPECT_NE(what.find("held by " + holder), std::string::npos) << what;
    // Failing at once would also give the right code and text; this checks that the full limit was
    // waited out first.
    EXPECT_GE(waited, std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace zelvar::listener

// Every text the window shows a user, pinned here literally and once: the other tests compare
// with the program's own constants, so a changed wording is caught here (the double-quoted
// texts, typos included, are the product's own).
#include <QTest>

#include "DesktopSession.h"
#include "HotkeyRules.h"
#include "ListenerExitCode.h"
#include "ListenerRemarks.h"
#include "app/HomePage.h"
#include "app/WindowClaim.h"
#include "app/WindowSettings.h"
#include "hotkey/HotkeyRecorderField.h"
#include "hotkey/HotkeyRecording.h"
#include "listener_control/ListenerControl.h"
#include "listener_control/ListenerFailureNotice.h"
#include "listener_control/LoginStartChoice.h"
#include "listener_control/RunHotkeyListenerButton.h"
#include "tutorial/HomePageTutorial.h"

using namespace zelvar::gui;

namespace {
// The size goes along with the pointer because a string_view need not end in a NUL; fromUtf8()
// given the pointer alone would read on until it met one. The bytes are taken as UTF-8, which the
// remarks that hold ß depend on.
QString fromState(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

// One slot lays each program text beside its pinned wording, the other compares the two. The calls
// into the program happen while the table is built, so the comparison itself works on two finished
// strings.
class UserTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds this slot by its _data suffix and runs it before eachTextReadsAsPinned(). With
    // a row for each text, a changed wording fails under its own row name and the remaining rows
    // still run.
    void eachTextReadsAsPinned_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("pinned");
        // The shown text arrives as a QString, so a plain constant, a filled-in template and a
        // function's result can share one table. The pinned text is decoded as UTF-8 here, in one
        // place, for each row.
        const auto row = [](const char* name, const QString& shown, const char* pinned) {
            QTest::newRow(name) << shown << QString::fromUtf8(pinned);
        };
        // ß is written as its two UTF-8 bytes, C3 9F, so the pinned text does not hang on the
        // encoding the compiler takes this source to be in. A hex escape runs on while hex digits
        // follow: a text with a digit or a letter from a to f straight after \x9F would have to be
        // split into two literals.
        row("window title", kWindowTitle, "Zelvar(\xC3\x9F) Hotkey Program");
        row("no hotkey", HotkeyRecorderField::kNoHotkeyText, "No Hotkey Selected");
        row("press a key", HotkeyRecorderField::kPressAKeyText, "(press a key)");
        row("restart", HotkeyRecording::kRestartNotice,
            "Restart listener for changes to take effect.");
        row("start", HotkeyRecording::kStartNotice, "Start listener to use the new hotkey.");
        row("already in use", HotkeyRecording::kAlreadyInUseNotice,
            "The running listener already uses this hotkey.");
        row("cancelled", HotkeyRecording::kCancelledNotice, "Recording cancelled.");
        row("running hotkey", HotkeyRecording::kRunningHotkeyNotice,
            "That is the running listener's hotkey: stop the listener to record it.");
        // The constant is a template whose placeholder arg() fills. Pinning the filled sentence
        // fixes the place of the hotkey in it too, as in the rows for "login on" and "login moved"
        // below.
        row("system key", HotkeyRecording::kSystemKeyNotice.arg("ctrl + alt + f5"),
            "ctrl + alt + f5 is the system's own here and reaches no program: choose another "
            "hotkey.");
        // The closing colon and space belong to the text: it is only the beginning of a notice,
        // and the reason is put after it. The same holds for the other pinned texts that end this
        // way.
        row("not saved", HotkeyRecorderField::kSaveFailedNotice, "Could not save the hotkey: ");
        row("no hotkey to run", ListenerControl::kNoHotkeyNotice,
            "Please set a hotkey before running the listener.");
        row("started", ListenerControl::kStartedNotice,
            "Listner started, you can close this program now.");
        row("stopped", ListenerControl::kStoppedNotice, "Hotkey listener stopped.");
        row("run failed", ListenerControl::kRunFailedNotice, "Error running hotkey listener.");
        row("NUL", ListenerControl::kNulInHotkeyNotice,
            "Hotkey listener could not start: the stored hotkey holds a NUL character.");
        row("line break", ListenerControl::kLineBreakInHotkeyNotice,
            "Hotkey listener could not start: the stored hotkey holds a line break.");
        row("taken over", ListenerControl::kTakenOverNotice,
            "Hotkey listener stopped: a listener started elsewhere took over the hotkey.");
        row("ended from outside", ListenerControl::kEndedFromOutsideNotice,
            "Hotkey listener stopped: another program ended it.");
        row("ended", ListenerControl::kEndedNotice, "Hotkey listener has ended.");
        // The function picks the sentence by the listener's exit code. This sentence does not name
        // the hotkey, so a bare "x" is handed in; if the hotkey crept into the wording, the row
        // would fail.
        row("state folder", listenerFailureNotice(zelvar::state::kStateFileFailure, "x"),
            "Hotkey listener could not start: the state folder \"assets\" is missing or cannot "
            "be written.");
        row("no display", listenerFailureNotice(zelvar::state::kDisplayUnavailable, "x"),
            "Hotkey listener could not start: no display could be opened.");
        // Here the hotkey is part of the sentence, so a real-looking one is passed and expected
        // back in its place.
        row("unknown key", listenerFailureNotice(zelvar::state::kUnknownKeyName, "ctrl + q"),
            "Hotkey listener could not start: ctrl + q names a key that is unknown or not on the "
            "keyboard layout.");
        row("in use", listenerFailureNotice(zelvar::state::kHotkeyInUse, "ctrl + q"),
            "Hotkey listener could not start: ctrl + q is in use by another program.");
        row("no free key", listenerFailureNotice(zelvar::state::kTypingFailure, "x"),
            "Hotkey listener could not start: there is no free key to type \xC3\x9F with.");
        row("display lost", listenerFailureNotice(zelvar::state::kDisplayLost, "x"),
            "Hotkey listener could not start: the connection to the display was lost.");
        row("folder busy", listenerFailureNotice(zelvar::state::kStateFolderBusy, "x"),
            "Hotkey listener could not start: another listener is still starting in the state "
            "folder \"assets\".");
        // A code without a sentence of its own gets the general one, word for word that of the
        // "run failed" row, and the hotkey passed along is left out.
        row("other exit", listenerFailureNotice(70, "x"), "Error running hotkey listener.");
        // (A folder with no separator: Windows shows its own.)
        row("program missing", listenerMissingNotice("quorvel", "bin"),
            "Hotkey listener could not start: the program quorvel was not found in bin.");
        row("start name", RunHotkeyListenerButton::kStartName, "Start the hotkey listener");
        row("stop name", RunHotkeyListenerButton::kStopName, "Stop the hotkey listener");
        row("login switch", LoginStartChoice::kName, "Start at login");
        row("login on", LoginStartChoice::kOnNotice.arg("ctrl + q"),
            "The listener will start at login with ctrl + q.");
        row("login off", LoginStartChoice::kOffNotice,
            "The listener will no longer start at login.");
        row("login without hotkey", LoginStartChoice::kNoHotkeyNotice,
            "Record a hotkey first: the listener starts at login with it.");
        row("login hotkey gone", LoginStartChoice::kHotkeyGoneNotice,
            "The listener will no longer start at login: there is no hotkey to start it with.");
        row("login refused", LoginStartChoice::kRefusedNotice,
            "The listener cannot start at login with this hotkey: ");
        row("login not written", LoginStartChoice::kNotWrittenNotice,
            "Could not set the listener to start at login: ");
        row("login not removed", LoginStartChoice::kNotRemovedNotice,
            "Could not stop the listener starting at login: ");
        row("login moved", LoginStartChoice::kMovedNotice.arg("/opt/z/quorvel"),
            "Start at login is off: its entry starts /opt/z/quorvel, which is not there any "
            "more.");
        row("already open", WindowClaim::kAlreadyOpenLine,
            "Zelvar Hotkey is already open for this folder: its window comes forward.");
        row("tour not saved", HomePage::kTutorialNotSavedNotice,
            "Could not save that the tour was seen: ");
        // The tour needs three handles to be built, but only the wording of its steps is read
        // here, so no page stands behind them. Being static, they live until the program ends and
        // so outlast the steps made from them.
        static const TargetHandle field;
        static const TargetHandle button;
        static const TargetHandle test;
        // The steps are read with at() below, which throws if the tour has fewer than three of
        // them, where operator[] would read past the end. Their order counts as well: each wording
        // is pinned to its position.
        const std::vector<TutorialStep> tour = homePageTutorial(field, button, test);
        row("tour 1", tour.at(0).content, "Click this field to set a new hotkey.");
        row("tour 2", tour.at(1).content, "This button to starts/stops the hotkey listener.");
        row("tour 3", tour.at(2).content, "Feel free to test the hotkey here.");
        // The texts from here on come from zelvar::state, which does not deal in QString, so they
        // are converted before they enter the table.
        row("needs a modifier", fromState(zelvar::state::kNeedsModifierRefusal),
            "Hotkey must contain Ctrl, Alt, or Shift and at least one letter.");
        row("too few", fromState(zelvar::state::kTooFewKeysRefusal),
            "Please select 2 or more keys.");
        row("too many", fromState(zelvar::state::kTooManyKeysRefusal),
            "Hotkey can't be more than 5 keys.");
        row("meta", fromState(zelvar::state::kMetaRefusal), "Hotkey can't contain meta key.");
        row("nameless", fromState(zelvar::state::kNamelessKeyRefusal),
            "Hotkey can't contain a key without a name, such as a dead key or a media key.");
        row("Wayland", QString::fromStdString(zelvar::state::kWaylandLimit),
            "On Wayland, the hotkey works only while an X11 window has the focus, and \xC3\x9F "
            "goes only into X11 windows.");
        row("elevated window", fromState(zelvar::state::kElevatedWindowRemark),
            "The window in front runs as administrator, and Windows keeps the hotkey from it: run "
            "the listener as administrator to type there.");
        row("typing refused", fromState(zelvar::state::kTypingRefusedRemark),
            "Windows did not let the listener type into the window in front: if its program runs "
            "as administrator, run the listener as administrator to type there.");
        row("Plasma layout", fromState(zelvar::state::kPlasmaLayoutLacksSharpSRemark),
            "Before Plasma 6.5, Plasma types \xC3\x9F only with a keyboard layout that has it: add "
            "a layout with \xC3\x9F (German, for example) and switch to it, or update Plasma.");
    }

    // Runs once for each row. The names and types fetched must match the columns added above, or
    // Qt Test stops the run. The comparison is exact: case, punctuation and a space at the end all
    // count, and a mismatch prints both texts.
    void eachTextReadsAsPinned() {
        QFETCH(QString, shown);
        QFETCH(QString, pinned);
        QCOMPARE(shown, pinned);
    }
};

// Makes a QCoreApplication only, so the test runs without a display; the price is that no row may
// create a widget. The class is declared in a source file and not in a header, so its moc output
// has to be included after it.
QTEST_GUILESS_MAIN(UserTextsTest)
#include "UserTextsTest.moc"

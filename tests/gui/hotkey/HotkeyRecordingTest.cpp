/*
 * Plays scripted key sequences into HotkeyRecording and checks how each recording ends, with no
 * window and no real key events. A row's step string is split at spaces; apply() looks each key up
 * in keys() and turns the step into a press, a release or a loss of focus. The modifiers held so
 * far live in a variable of the test, which apply() reads and updates. describe() then flattens
 * the optional End into one string, so a table can state its outcome as plain text. start() has to
 * come before the steps, since a press outside a recording yields no end.
 */
#include <QTest>
#include <map>

#include "hotkey/HotkeyRecording.h"

// Lets addColumn and QFETCH carry this type in the notice table; the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(std::optional<QStringList>)

using zelvar::gui::HotkeyRecording;
using zelvar::gui::RecordedKey;
using End = HotkeyRecording::End;
namespace state = zelvar::state;

namespace {

// The same RecordedKey goes into the press and the release, so both name one key. The modifier is
// the flag the key adds to later presses; with NoModifier, as for altgr, the held flags stay as
// they are.
struct TestKey {
    RecordedKey key;
    QString text;
    Qt::KeyboardModifier modifier = Qt::NoModifier;
};

// Keys as an X11 pc105 keyboard gives them.
const std::map<QString, TestKey>& keys() {
    // Built once and kept until the program ends, so the references apply() takes into it stay
    // valid.
    static const std::map<QString, TestKey> all{
        {"ctrl", {{37, Qt::Key_Control, false, state::ModifierKey::Ctrl}, {}, Qt::ControlModifier}},
        {"rctrl",
         {{105, Qt::Key_Control, true, state::ModifierKey::Ctrl}, {}, Qt::ControlModifier}},
        {"alt", {{64, Qt::Key_Alt, false, state::ModifierKey::Alt}, {}, Qt::AltModifier}},
        {"shift", {{50, Qt::Key_Shift, false, state::ModifierKey::Shift}, {}, Qt::ShiftModifier}},
        {"altgr", {{108, Qt::Key_AltGr, true, std::nullopt, true}, {}}},
        {"s", {{39, Qt::Key_S, false, state::CharacterKey{U's'}}, "s"}},
        {"t", {{28, Qt::Key_T, false, state::CharacterKey{U't'}}, "t"}},
        {"ß", {{20, Qt::Key_ssharp, false, state::CharacterKey{U'ß'}}, "\u00DF"}},
        {"escape", {{9, Qt::Key_Escape, false, state::NamedKey::Escape}, "\x1b"}},
        {"f5", {{71, Qt::Key_F5, false, state::NamedKey::F5}, {}}},
        {"mail", {{236, Qt::Key_LaunchMail, false, std::nullopt}, {}}},
    };
    return all;
}

// One step of the hands or of the window: "+key" a press, "~key" the key's repeat, "-key" its
// release; "+key!" a press whose modifiers the window does not see (a ß the listener typed),
// "+key*" one the system acted on before any window; "focus" the focus moved in the window,
// "away" another window took the keyboard.
std::optional<End> apply(HotkeyRecording& recording, const QString& step,
                         Qt::KeyboardModifiers& held) {
    // The two window steps are whole words and are matched first, as the lines below take the
    // first character for a press, repeat or release sign.
    if (step == "focus") {
        return recording.focusLost();
    }
    if (step == "away") {
        return recording.otherWindowTookKeyboard();
    }
    QString name = step.mid(1);
    const bool unseenModifiers = name.endsWith('!');
    const bool actedOnByServer = name.endsWith('*');
    // One trailing mark at most is cut off: "+f5*" becomes "f5", which the table knows.
    if (unseenModifiers || actedOnByServer) {
        name.chop(1);
    }
    const auto found = keys().find(name);
    if (found == keys().end()) {
        // Stops the whole run, so a misspelt step cannot pass for a key that did nothing.
        qFatal("no test key %s", qPrintable(name));
    }
    const TestKey& key = found->second;
    if (step.startsWith('-')) {
        held.setFlag(key.modifier, false);
        return recording.release(key.key);
    }
    // The press carries the modifiers held before it, and its own flag is added afterwards: in
    // "+ctrl +alt +s" ctrl goes in with none, alt with Control, and s with Control and Alt.
    const std::optional<End> end = recording.press({
        .key = key.key,
        .autoRepeat = step.startsWith('~'),
        .text = key.text,
        .modifiers = unseenModifiers ? Qt::NoModifier : held,
        .actedOnByServer = actedOnByServer,
    });
    held.setFlag(key.modifier, true);
    return end;
}

// No End reads as "recording". The hotkey or notice is part of the string, so one comparison
// covers both the kind of end and its text.
QString describe(const std::optional<End>& end) {
    if (!end) {
        return "recording";
    }
    switch (end->kind) {
        case End::Kind::Finished:
            return "finished: " + end->hotkey;
        case End::Kind::Cancelled:
            return "cancelled: " + end->notice;
        case End::Kind::Cleared:
            return "cleared";
    }
    return {};
}

}  // namespace

class HotkeyRecordingTest : public QObject {
    Q_OBJECT
private slots:
    void endsAsTheKeysSay_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("pending");  // the keys shown after the steps
        QTest::addColumn<QString>("outcome");  // how the last step left it
        const QString cancelled = "cancelled: " + HotkeyRecording::kCancelledNotice;
        const QString listenerTyped = "cancelled: " + HotkeyRecording::kRunningHotkeyNotice;
        // Streams the cells in the order the columns were added, which QTest requires.
        auto row = [](const char* name, const char* steps, const char* pending,
                      const QString& outcome) {
            QTest::newRow(name) << QString(steps) << QString(pending) << outcome;
        };
        row("nothing pressed yet", "", "", "recording");
        row("a chord held", "+ctrl +alt +s", "ctrl + alt + s", "recording");
        row("ends when the last key is up", "+ctrl +s -s -ctrl", "ctrl + s", "finished: ctrl + s");
        row("in the order pressed, whatever the release order", "+alt +ctrl +s -ctrl -s -alt",
            "alt + ctrl + s", "finished: alt + ctrl + s");
        // Control stays down through both presses of s, so the recording goes on until "-ctrl".
        row("a key let go and pressed again counts once", "+ctrl +s -s +s -s -ctrl", "ctrl + s",
            "finished: ctrl + s");
        row("a repeat adds nothing", "+ctrl ~ctrl ~ctrl +s ~s -s -ctrl", "ctrl + s",
            "finished: ctrl + s");
        row("a key alone", "+f5 -f5", "f5", "finished: f5");
        // The two keys differ in scan code, 37 and 105, though both are named "ctrl".
        row("both Control keys, one name each", "+ctrl +rctrl +s -s -rctrl -ctrl",
            "ctrl + ctrl + s", "finished: ctrl + ctrl + s");
        // The mail key has no state key, so it adds an empty name after the separator: "ctrl + "
        // and nothing more.
        row("a key with no name leaves its place", "+ctrl +mail -mail -ctrl", "ctrl + ",
            "finished: ctrl + ");
        row("a key held from before, let go among others, changes nothing", "+ctrl -t +s -s -ctrl",
            "ctrl + s", "finished: ctrl + s");
        // No key is down after this release, so it ends the recording, with an empty hotkey; in
        // the row above, ctrl was still held.
        row("a key held from before, let go alone, ends it empty", "-t", "", "finished: ");
        row("Escape alone cancels", "+escape", "", cancelled);
        row("Escape after a key is a key", "+ctrl +escape -escape -ctrl", "ctrl + escape",
            "finished: ctrl + escape");
        row("ß without the held modifiers is the listener's", "+ctrl +alt +ß!", "", listenerTyped);
        row("ß with them is the user's", "+ctrl +alt +ß -ß -alt -ctrl", "ctrl + alt + ß",
            "finished: ctrl + alt + ß");
        row("ß with nothing held is the user's", "+ß -ß", "ß", "finished: ß");
        // The refusal comes when the last key is up, not at the press: an end at "+f5*" would fail
        // the row as too early. No keys are left pending.
        row("a key the system acts on is refused by name", "+ctrl +alt +f5* -f5 -alt -ctrl", "",
            "cancelled: " + HotkeyRecording::kSystemKeyNotice.arg("ctrl + alt + f5"));
        // Unlike the mail key, AltGr leaves no empty place: the result is "ß", not " + ß".
        row("AltGr names no key of its own", "+altgr +ß -ß -altgr", "ß", "finished: ß");
        row("another window takes the keyboard", "+ctrl +s away", "", cancelled);
        row("the focus moves within the window", "+ctrl focus", "", "cleared");
    }

    void endsAsTheKeysSay() {
        QFETCH(QString, steps);
        QFETCH(QString, pending);
        QFETCH(QString, outcome);
        HotkeyRecording recording;
        recording.start();
        Qt::KeyboardModifiers held;
        std::optional<End> end;
        // Skipping empty parts makes "" mean no steps at all; an empty step would reach apply()
        // and stop the run as an unknown key.
        const QStringList all = steps.split(' ', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < all.size(); ++i) {
            end = apply(recording, all[i], held);
            // Only the last step may end the recording: "+ctrl +s -s -ctrl" has to stay open
            // through its first three steps.
            if (end && i + 1 < all.size()) {
                QFAIL(qPrintable("ended early, at " + all[i] + ": " + describe(end)));
            }
        }
        QCOMPARE(describe(end), outcome);
        QCOMPARE(recording.isRecording(), !end.has_value());
        // The pending text is read after the end too, so a finished recording still has to show
        // its keys.
        QCOMPARE(recording.pendingText(), pending);
    }

    // AltGr chooses the level its character key is named by: the field asks before it names it.
    void altGrHeldChoosesTheLevel() {
        HotkeyRecording recording;
        recording.start();
        Qt::KeyboardModifiers held;
        QVERIFY(!recording.levelChosen());
        apply(recording, "+altgr", held);
        QVERIFY(recording.levelChosen());
        apply(recording, "-altgr", held);
        QVERIFY(!recording.levelChosen());
    }

    // A finished recording starts afresh: nothing of the last one is in the next.
    void aNewRecordingStartsEmpty() {
        HotkeyRecording recording;
        Qt::KeyboardModifiers held;
        // Before start() a press is ignored and gives no end.
        QVERIFY(!recording.press({.key = keys().at("s").key}));
        recording.start();
        apply(recording, "+ctrl", held);
        // The first recording is a refused one, so a refusal carried over, as well as a leftover
        // ctrl, would spoil "finished: t" below.
        apply(recording, "+f5*", held);
        apply(recording, "-f5", held);
        QVERIFY(apply(recording, "-ctrl", held));
        recording.start();
        apply(recording, "+t", held);
        QCOMPARE(describe(apply(recording, "-t", held)), "finished: t");
    }

    void theStoredHotkeysNotice_data() {
        // An unset optional stands for no listener; otherwise the list holds the words the
        // listener was started with.
        QTest::addColumn<std::optional<QStringList>>("running");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no listener")
            << std::optional<QStringList>() << "Start listener to use the new hotkey.";
        QTest::newRow("a listener of another hotkey")
            << std::optional(QStringList{"ctrl + alt + s"})
            << "Restart listener for changes to take effect.";
        QTest::newRow("the listener of this hotkey")
            << std::optional(QStringList{"ctrl + s"})
            << "The running listener already uses this hotkey.";
        // The first word matches the stored hotkey, yet the extra one still calls for a restart:
        // the whole list counts.
        QTest::newRow("a listener started with other words")
            << std::optional(QStringList{"ctrl + s", "extra"})
            << "Restart listener for changes to take effect.";
    }

    void theStoredHotkeysNotice() {
        QFETCH(std::optional<QStringList>, running);
        QFETCH(QString, notice);
        QCOMPARE(HotkeyRecording::storedNotice("ctrl + s", running), notice);
    }
};

QTEST_GUILESS_MAIN(HotkeyRecordingTest)
#include "HotkeyRecordingTest.moc"

/*
 * Drives the hotkey recorder field in a real window with clicks and key events, and checks three
 * results: the text it shows, the contents of currentHotkey.txt and the notices that appear. A
 * click starts a recording, key events go to whatever has the focus, and the release of the last
 * held key ends it; the text is then stored or refused and a notice follows. Storing and notices
 * come later than the key event, so the tests wait for pending file work and poll for notices.
 * Startup hotkey and working directory belong to the whole process, so each test builds a Recorder
 * that sets both.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "AppUnderTest.h"
#include "CapturedStdout.h"
#include "KeyEvents.h"
#include "ScopedWorkingDirectory.h"
#include "SmallFileSystem.h"
#include "StateFolder.h"
#include "app/HotkeyTestField.h"
#include "common/StateFileTasks.h"
#include "hotkey/HotkeyRecorderField.h"
#include "hotkey/HotkeyRecording.h"

using namespace std::chrono_literals;
using namespace zelvar::gui::testing;
using zelvar::gui::HotkeyRecorderField;
using zelvar::gui::HotkeyRecording;
using zelvar::testing::CapturedStdout;
using zelvar::testing::ScopedWorkingDirectory;
using zelvar::testing::SmallFileSystem;
using zelvar::testing::StateFolder;

// Key presses (true) and releases (false), in order.
using KeyEvents = QList<QPair<bool, PhysicalKey>>;
// The macro specialises a template of Qt's, so it has to stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(PhysicalKey)

namespace {

const QString kTooFew = QStringLiteral("Please select 2 or more keys.");
// What a lone letter gets: aRefusalWhileTheListenerRuns() records a by itself and expects exactly
// this reason.
const QString kPattern =
    QStringLiteral("Hotkey must contain Ctrl, Alt, or Shift and at least one letter.");

// The page in a state folder of its own, its recorder field, and the notices it showed.
struct Recorder {
    // Member order matters: the folder has to exist before the working directory can move into it,
    // and on the way out the directory is left before the folder goes.
    StateFolder folder;
    ScopedWorkingDirectory inside{folder.root()};
    std::unique_ptr<AppUnderTest> subject;
    QStringList notices;

    explicit Recorder(const QString& startup = QString()) {
        folder.write("newuser.txt", "false");
        // Has to come before the window is built, because the field takes its first text from this
        // value and not from the file. The value outlives a Recorder, so it is set even when
        // empty; otherwise the hotkey of an earlier test would show up in the next.
        zelvar::gui::StateFileTasks::setStartupHotkey(startup);
        subject = std::make_unique<AppUnderTest>();
        subject->notices().setAnimationDuration(1ms);
        // The lambda keeps a pointer to this Recorder, so the object must stay where it was built.
        // Its own destructor and its unique_ptr member see to that: it can be neither copied nor
        // moved.
        QObject::connect(&subject->notices(), &zelvar::gui::NoticeHost::noticeShown,
                         [this](const QString& message) { notices << message; });
        [[maybe_unused]] const bool active = subject->activate();
    }
    // The window goes first, while the list its notices are written to still exists. Then pending
    // file work is waited for, so that no write is still under way when the working directory and
    // the folder are given up.
    ~Recorder() {
        subject.reset();
        zelvar::gui::StateFileTasks::waitForPendingWork();
    }

    HotkeyRecorderField& field() const {
        return *subject->window->findChild<HotkeyRecorderField*>();
    }
    void click() const { QTest::mouseClick(&field(), Qt::LeftButton); }
    // Key events go where the keyboard focus is, as the user's do.
    void send(QEvent::Type type, const PhysicalKey& key, bool repeat = false) const {
        QWidget* target = QApplication::focusWidget();
        QVERIFY2(target != nullptr, "nothing has the keyboard focus");
        QKeyEvent event = keyEvent(type, key, repeat);
        QApplication::sendEvent(target, &event);
    }
    void down(const PhysicalKey& key) const { send(QEvent::KeyPress, key); }
    void up(const PhysicalKey& key) const { send(QEvent::KeyRelease, key); }
    // Waits for the writes first, or the file could still hold the old text. An emptied file is
    // expected as optional(""), which is not the same as an optional without a value.
    std::optional<std::string> stored() const {
        zelvar::gui::StateFileTasks::waitForPendingWork();
        return folder.read("currentHotkey.txt");
    }
    // Reads the pixel in the middle of the field's top edge: for a field at left 100 and 200 wide,
    // that is x = 200 in the topmost row.
    QRgb borderColour() const {
        const QRect place = subject->placeOf(&field());
        return subject->picture().pixel(place.left() + place.width() / 2, place.top());
    }
};

}  // namespace

class HotkeyRecorderFieldTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheStartupHotkeyAndKeepsIt() {
        Recorder recorder(QStringLiteral("ctrl + alt + q"));
        QCOMPARE(recorder.field().shownText(), QStringLiteral("ctrl + alt + q"));
        // The file now disagrees with the startup hotkey. A second window in the same process
        // still shows the startup value, which proves that the field does not read the file when
        // it is built.
        recorder.folder.write("currentHotkey.txt", "shift + x");
        AppUnderTest second;
        QCOMPARE(second.window->findChild<HotkeyRecorderField*>()->shownText(),
                 QStringLiteral("ctrl + alt + q"));
        // Sets the shared startup hotkey to an empty text. It is built after the first Recorder
        // and so destroyed before it, which leaves the nested working directories in reverse
        // order.
        Recorder empty;
        QCOMPARE(empty.field().shownText(), HotkeyRecorderField::kNoHotkeyText);
    }

    void holdControlPressA() {
        Recorder recorder;
        recorder.click();
        QVERIFY(recorder.field().isRecording());
        QCOMPARE(recorder.field().shownText(), HotkeyRecorderField::kPressAKeyText);
        recorder.down(kControlLeft);
        QCOMPARE(recorder.field().shownText(), QStringLiteral("ctrl"));
        recorder.down(kA);
        QCOMPARE(recorder.field().shownText(), QStringLiteral("ctrl + a"));
        // Control is still down, so letting go of A does not end the recording. The release of the
        // last key does, and the text keeps both keys although neither is held any more.
        recorder.up(kA);
        QVERIFY(recorder.field().isRecording());
        recorder.up(kControlLeft);
        QVERIFY(!recorder.field().isRecording());
        QCOMPARE(recorder.field().shownText(), QStringLiteral("ctrl + a"));
        QCOMPARE(recorder.stored(), std::optional<std::string>("ctrl + a"));
        // The notice depends on a probe for a running listener and so comes after the file is
        // written; hence the polling. No listener runs here, so the text speaks of starting one
        // and not of restarting it.
        QTRY_COMPARE(recorder.notices, QStringList{HotkeyRecording::kStartNotice});
        QVERIFY(!recorder.field().hasFocus());
    }

    // A Shift hotkey that takes a capital letter from typing says so, after the notice about
    // starting the listener.
    void aShiftHotkeySaysWhatItTakesFromTyping() {
        Recorder recorder;
        // The second notice comes only after the first has had its time on screen. The shorter
        // time brings both within the five seconds that QTRY_COMPARE waits.
        recorder.subject->notices().setDisplayDuration(100ms);
        recorder.click();
        recorder.down(kShiftLeft);
        recorder.down(kA);
        recorder.up(kA);
        recorder.up(kShiftLeft);
        QCOMPARE(recorder.stored(), std::optional<std::string>("shift + a"));
        QTRY_COMPARE(recorder.notices,
                     (QStringList{HotkeyRecording::kStartNotice,
                                  "Shift + A will no longer type a capital A while the listener "
                                  "runs."}));
    }

    void pressOrders_data() {
        QTest::addColumn<KeyEvents>("events");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        using Events = KeyEvents;
        // Control goes down and up and A is not pressed at all. The release ends the recording
        // with Control alone, which is refused, and a refusal empties the file.
        QTest::newRow("Control released before A")
            << Events{{true, kControlLeft}, {false, kControlLeft}} << ""
            << "No Hotkey Selected";
        // Keys are collected in the order of their presses, and a released key stays in the text
        // while another is held: A is up before B goes down, yet the result is ctrl + a + b.
        QTest::newRow("A and B in turn under Control")
            << Events{{true, kControlLeft}, {true, kA},  {false, kA},
                      {true, kB},           {false, kB}, {false, kControlLeft}}
            << "ctrl + a + b"
            << "ctrl + a + b";
        // Left and right Control share a name but are two keys, so the name appears twice. Were
        // they told apart by name only, the first Control release would count for both.
        QTest::newRow("both Control keys and A")
            << Events{{true, kControlLeft}, {true, kControlRight},  {true, kA},
                      {false, kA},          {false, kControlRight}, {false, kControlLeft}}
            << "ctrl + ctrl + a"
            << "ctrl + ctrl + a";
        QTest::newRow("released in press order")
            << Events{{true, kShiftLeft}, {true, kA}, {false, kShiftLeft}, {false, kA}}
            << "shift + a"
            << "shift + a";
        // Once Shift is up, the same key reports 1 where its press reported an exclamation mark.
        // Press and release agree only in the 10, so pairing them by character would leave the
        // recording waiting for a release that does not come.
        QTest::newRow("Shift lets go before the key it shifted")
            << Events{{true, kShiftLeft},
                      {true, PhysicalKey{Qt::Key_Exclam, 10, '!'}},
                      {false, kShiftLeft},
                      {false, PhysicalKey{Qt::Key_1, 10, '1'}}}
            << "shift + !"
            << "shift + !";
        // A release without a press, straight after the click, finds no key held: the recording
        // ends with nothing in it and is refused like any unusable text.
        QTest::newRow("a key held before the click lets go") << Events{{false, kControlLeft}} << ""
                                                             << "No Hotkey Selected";
        // Qt normally moves the focus on Tab. If the field let that happen, the releases would go
        // to another widget, since send() follows the focus, and the recording would not end.
        QTest::newRow("Tab is recorded, not a focus move")
            << Events{{true, kControlLeft}, {true, kTab}, {false, kTab}, {false, kControlLeft}}
            << "ctrl + tab"
            << "ctrl + tab";
        // The name of the space bar is the space itself, so after "ctrl + " comes one more space
        // and the stored text ends in two. Trimming it anywhere would lose the key.
        QTest::newRow("the space bar")
            << Events{{true, kControlLeft}, {true, kSpace}, {false, kSpace}, {false, kControlLeft}}
            << "ctrl +  "
            << "ctrl +  ";
        QTest::newRow("AltGr chooses the character, and is no key of its own")
            << Events{{true, kControlLeft},  {true, kAltGr},  {true, kEuroSignOnE},
                      {false, kEuroSignOnE}, {false, kAltGr}, {false, kControlLeft}}
            << "ctrl + \u20ac"
            << "ctrl + \u20ac";
        // With AltGr up first, the key pressed as @ is released as Q. The release still has to be
        // matched to that press, and the text keeps the character chosen when the key went down.
        QTest::newRow("AltGr lets go before the key it chose")
            << Events{{true, kControlLeft}, {true, kAltGr}, {true, kAtSignOnQ},
                      {false, kAltGr},      {false, kQ},    {false, kControlLeft}}
            << "ctrl + @"
            << "ctrl + @";
        // Control and A alone would make a valid hotkey; the one nameless key has the whole text
        // refused and is not just dropped from it.
        QTest::newRow("a key without a name, which the listener could not read")
            << Events{{true, kControlLeft}, {true, kLaunchMail},  {true, kA},
                      {false, kA},          {false, kLaunchMail}, {false, kControlLeft}}
            << ""
            << "No Hotkey Selected";
        QTest::newRow("five keys")
            << Events{{true, kControlLeft}, {true, kAltLeft},    {true, kShiftLeft},
                      {true, kA},           {true, kB},          {false, kB},
                      {false, kA},          {false, kShiftLeft}, {false, kAltLeft},
                      {false, kControlLeft}}
            << ""
            << "No Hotkey Selected";
    }

    // Plays a row's events into a fresh recording. Refused or accepted, it must have ended by the
    // last event, and the field and the file must agree: an empty file goes with the text for no
    // hotkey.
    void pressOrders() {
        QFETCH(KeyEvents, events);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Recorder recorder;
        recorder.click();
        for (const auto& [down, key] : events) {
            recorder.send(down ? QEvent::KeyPress : QEvent::KeyRelease, key);
        }
        QVERIFY(!recorder.field().isRecording());
        QCOMPARE(recorder.field().shownText(), shown);
        QCOMPARE(recorder.stored(), std::optional<std::string>(stored.toStdString()));
        // An accepted text gets the probe's notice; a refusal keeps its own reason on screen.
        QTRY_COMPARE(recorder.notices.size(), 1);
        // The line above is satisfied as soon as one notice is there; this wait gives an unwanted
        // second one time to appear. The display time is left alone here, unlike in
        // aShiftHotkeySaysWhatItTakesFromTyping(), which shortens it to see the remark that
        // follows the first notice.
        QTest::qWait(200);
        QCOMPARE(recorder.notices.size(), 1);
        // A refusal must not be followed or replaced by advice to start or restart the listener,
        // because there is no new hotkey to use.
        if (stored.isEmpty()) {
            QVERIFY(recorder.notices.first() != HotkeyRecording::kStartNotice);
            QVERIFY(recorder.notices.first() != HotkeyRecording::kRestartNotice);
        } else {
            QCOMPARE(recorder.notices.first(), HotkeyRecording::kStartNotice);
        }
    }

    // Held alone long enough to repeat, a key neither ends the recording nor adds itself twice.
    void keyRepeatAddsNothing() {
        Recorder recorder;
        recorder.click();
        recorder.down(kA);
        for (int i = 0; i < 5; ++i) {
            // A held key repeats as pairs of release and press, both marked as repeats. If the
            // marked release counted, A would seem to be up in the first round and the recording
            // would end with a alone.
            recorder.send(QEvent::KeyRelease, kA, true);
            recorder.send(QEvent::KeyPress, kA, true);
        }
        QVERIFY(recorder.field().isRecording());
        QCOMPARE(recorder.field().pendingText(), QStringLiteral("a"));
        recorder.down(kControlLeft);
        recorder.up(kA);
        recorder.up(kControlLeft);
        // Press order is kept even when the modifier comes last: a hotkey needs a modifier, but
        // not in first place.
        QCOMPARE(recorder.stored(), std::optional<std::string>("a + ctrl"));
    }

    void aClickDuringARecordingStartsAfresh() {
        Recorder recorder;
        recorder.click();
        recorder.down(kControlLeft);
        recorder.down(kA);
        recorder.click();
        QVERIFY(recorder.field().isRecording());
        QCOMPARE(recorder.field().shownText(), HotkeyRecorderField::kPressAKeyText);
        // Control and A are still down as far as the events go, and their releases are not sent.
        // The second click must have forgotten them as held keys too, or the recording would stay
        // open after B and Alt come up.
        recorder.down(kAltLeft);
        recorder.down(kB);
        recorder.up(kB);
        recorder.up(kAltLeft);
        QCOMPARE(recorder.stored(), std::optional<std::string>("alt + b"));
    }

    void clickingTheTestFieldDuringARecordingClearsTheHotkey() {
        Recorder recorder(QStringLiteral("ctrl + alt + q"));
        // The file starts out with the old hotkey, so the empty text found at the end shows that
        // it was really cleared and not just left unwritten.
        recorder.folder.write("currentHotkey.txt", "ctrl + alt + q");
        recorder.click();
        recorder.down(kControlLeft);
        // A click elsewhere in the same window ends the recording and drops the hotkey without a
        // word. Losing the keyboard to another window is treated differently: the next test
        // expects the old hotkey to stay.
        QTest::mouseClick(recorder.subject->page().testField()->lineEdit(), Qt::LeftButton);
        QVERIFY(!recorder.field().isRecording());
        QCOMPARE(recorder.field().shownText(), HotkeyRecorderField::kNoHotkeyText);
        QCOMPARE(recorder.stored(), std::optional<std::string>(""));
        QTest::qWait(100);
        QVERIFY(recorder.notices.isEmpty());
        // The keys now go to the test field.
        QVERIFY(recorder.subject->page().testField()->lineEdit()->hasFocus());
    }

    // The user clicks into another program's window while recording: that window gets the
    // keyboard, the recording ends as at a cancel, and the stored hotkey stays.
    void anotherWindowTakingTheKeyboardCancelsTheRecording() {
        Recorder recorder(QStringLiteral("ctrl + alt + q"));
        recorder.folder.write("currentHotkey.txt", "ctrl + alt + q");
        recorder.click();
        recorder.down(kControlLeft);
        QWidget other;
        other.setWindowTitle("another program");
        other.show();
        // A second top-level window of this process plays the other program. Activation goes
        // through the window system, so both its arrival and the end of the recording are polled
        // for.
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY(other.isActiveWindow());
        QTRY_VERIFY(!recorder.field().isRecording());
        QCOMPARE(recorder.field().shownText(), QStringLiteral("ctrl + alt + q"));
        QCOMPARE(recorder.stored(), std::optional<std::string>("ctrl + alt + q"));
        QTRY_COMPARE(recorder.notices, QStringList{"Recording cancelled."});
        // A grab left behind would keep sending this program's key events to the field after the
        // recording is over.
        QVERIFY2(QWidget::keyboardGrabber() == nullptr, "the keyboard is everyone's again");
    }

    void theEndOfARecordingIsNoLossOfFocus() {
        Recorder recorder;
        recorder.click();
        recorder.down(kControlLeft);
        recorder.down(kA);
        recorder.up(kA);
        recorder.up(kControlLeft);
        // The same click that clears the hotkey during a recording must do nothing once it has
        // ended: the stored ctrl + a stays.
        QTest::mouseClick(recorder.subject->page().testField()->lineEdit(), Qt::LeftButton);
        QCOMPARE(recorder.field().shownText(), QStringLiteral("ctrl + a"));
        QCOMPARE(recorder.stored(), std::optional<std::string>("ctrl + a"));
    }

    // A listener runs (a program of that name: the probe goes by the name) and the text is
    // refused: the file is emptied and the refusal's reason is all that is said.
    void aRefusalWhileTheListenerRuns() {
        // A copy of sleep under the listener's name stands in as a live process for 30 seconds,
        // longer than the test needs. The folder is declared before the process, so the process
        // object is gone before its program file is removed.
        QTemporaryDir programs;
        const QString fakeListener = programs.filePath("quorvel");
        QVERIFY(QFile::copy("/bin/sleep", fakeListener));
        QProcess listener;
        listener.start(fakeListener, {"30"});
        QVERIFY(listener.waitForStarted());

        Recorder recorder;
        // The process id is in place before the recording starts, so a probe made after it would
        // find a running listener. An accepted hotkey would then bring the notice about
        // restarting, which must stay away here.
        recorder.folder.write("PID.txt", std::to_string(listener.processId()));
        recorder.folder.write("currentHotkey.txt", "ctrl + a");
        recorder.click();
        recorder.down(kA);
        recorder.up(kA);
        QCOMPARE(recorder.stored(), std::optional<std::string>(""));
        QTRY_COMPARE(recorder.notices, QStringList{kPattern});
        // Time for a late probe to add its notice; the list must still hold the refusal alone.
        QTest::qWait(300);
        QCOMPARE(recorder.notices, QStringList{kPattern});
        listener.kill();
        listener.waitForFinished();
    }

    // Escape alone leaves the recording and changes nothing; after a modifier it is a key.
    // Where the desktop runs the listener's hotkey before the window sees it (sway), the
    // listener types ß into the recording: that ß carries none of the modifiers held, and the
    // recording ends as at a cancel, saying why. A ß the user presses carries them, and is a key.
    void aSharpSTypedByTheListenerEndsTheRecording_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("carried");
        QTest::addColumn<bool>("typedByTheListener");
        QTest::newRow("typed, without the modifiers held") << Qt::KeyboardModifiers() << true;
        // The test holds Control and Alt. A ß that carries Control but not Alt lacks one of the
        // two, so it still counts as typed: only the full set of held modifiers makes it a key
        // press.
        QTest::newRow("with only one of them")
            << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("pressed, with them")
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << false;
    }

    void aSharpSTypedByTheListenerEndsTheRecording() {
        QFETCH(Qt::KeyboardModifiers, carried);
        QFETCH(bool, typedByTheListener);
        Recorder recorder(QStringLiteral("ctrl + alt + s"));
        recorder.folder.write("currentHotkey.txt", "ctrl + alt + s");
        // The character is given twice, as the code 0xdf and as the text; the carried modifiers
        // are the only part that differs between rows.
        const PhysicalKey sharpS{Qt::Key_ssharp, 248, 0xdf, carried, QStringLiteral("\u00DF")};
        recorder.click();
        recorder.down(kControlLeft);
        recorder.down(kAltLeft);
        recorder.down(sharpS);
        // Typed, it ends the recording at once; the keys' releases go to no one.
        QCOMPARE(recorder.field().isRecording(), !typedByTheListener);
        if (typedByTheListener) {
            QCOMPARE(recorder.field().shownText(), QStringLiteral("ctrl + alt + s"));
            QCOMPARE(recorder.stored(), std::optional<std::string>("ctrl + alt + s"));
            QTRY_COMPARE(recorder.notices, QStringList{HotkeyRecording::kRunningHotkeyNotice});
        } else {
            // Pressed by the user, ß is the third key of the hotkey. All three have to come up
            // before the text is stored.
            recorder.up(sharpS);
            recorder.up(kAltLeft);
            recorder.up(kControlLeft);
            QTRY_COMPARE(recorder.stored(), std::optional<std::string>("ctrl + alt + ß"));
        }
    }

    void escapeAloneCancelsTheRecording() {
        Recorder recorder(QStringLiteral("ctrl + alt + q"));
        recorder.folder.write("currentHotkey.txt", "ctrl + alt + q");
        recorder.click();
        // The press is enough to cancel; no release is sent. The file keeps its hotkey and the
        // field goes back to showing it.
        recorder.down(kEscape);
        QVERIFY(!recorder.field().isRecording());
        QCOMPARE(recorder.field().shownText(), QStringLiteral("ctrl + alt + q"));
        QCOMPARE(recorder.stored(), std::optional<std::string>("ctrl + alt + q"));
        QTRY_COMPARE(recorder.notices, QStringList{HotkeyRecording::kCancelledNotice});

        recorder.click();
        // With Control already down, the same Escape press is recorded by name, and the recording
        // goes on until both keys are up.
        recorder.down(kControlLeft);
        recorder.down(kEscape);
        recorder.up(kEscape);
        recorder.up(kControlLeft);
        QCOMPARE(recorder.stored(), std::optional<std::string>("ctrl + escape"));
        QCOMPARE(recorder.field().shownText(), QStringLiteral("ctrl + escape"));
    }

    // Nothing was written: the notice says so and why, and the field shows what the file holds
    // (the old hotkey, on a disk that is full or read-only). A refused hotkey, which empties the
    // file, is no different.
    void aHotkeyThatCannotBeSavedIsNotShownAsSaved_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        const QString old = QStringLiteral("ctrl + alt + q");
        // Makes five rows: the missing and the read-only folder for an accepted and a refused
        // hotkey, the full disk for an accepted one only.
        for (const bool refused : {false, true}) {
            const char* what = refused ? "refused, " : "accepted, ";
            QTest::addRow("%smissing folder", what)
                << "missing" << refused << "No such file or directory"
                << HotkeyRecorderField::kNoHotkeyText;
            // The reasons are the system's own error texts. This one belongs to a file system
            // mounted read-only; missing write permission on a folder would be reported in other
            // words.
            QTest::addRow("%sread-only folder", what)
                << "read-only" << refused << "Read-only file system" << old;
            if (!refused) {  // an emptied file needs no space: the refusal is stored
                QTest::addRow("%sfull disk", what)
                    << "full" << refused << "No space left on device" << old;
            }
        }
    }

    void aHotkeyThatCannotBeSavedIsNotShownAsSaved() {
        QFETCH(QString, folder);
        QFETCH(bool, refused);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        Recorder recorder(QStringLiteral("ctrl + alt + q"));
        // Work still pending from the start of the window must be done before the folder is
        // removed or covered, or it could write into the state prepared below.
        zelvar::gui::StateFileTasks::waitForPendingWork();
        std::unique_ptr<SmallFileSystem> disk;
        if (folder == "missing") {
            QDir(QString::fromStdString(recorder.folder.file("").string())).removeRecursively();
        } else {
            // The small disk is laid over the state folder, and where that cannot be done here the
            // row is skipped, not failed. Declared after the Recorder, it is taken down before the
            // folder it covers.
            disk = std::make_unique<SmallFileSystem>(recorder.folder.file(""));
            if (!disk->mountFailure().empty()) {
                QSKIP(disk->mountFailure().c_str());
            }
            // The old hotkey is written after the mount, so that it lies on the small disk, and
            // before the disk is filled or made read-only, when it could no longer be written.
            recorder.folder.write("currentHotkey.txt", "ctrl + alt + q");
            folder == "full" ? disk->fill() : disk->makeReadOnly();
        }
        CapturedStdout output;
        recorder.click();
        // Control + A is accepted and A alone refused, so the same few lines try both writes:
        // storing a text and emptying the file.
        if (!refused) {
            recorder.down(kControlLeft);
        }
        recorder.down(kA);
        recorder.up(kA);
        if (!refused) {
            recorder.up(kControlLeft);
        }
        // The last notice is looked at, not the only one, as others may have come before it. The
        // check for an empty list has to stay in front: last() must not be called on one.
        QTRY_VERIFY(!recorder.notices.isEmpty() &&
                    recorder.notices.last().startsWith(HotkeyRecorderField::kSaveFailedNotice));
        QVERIFY2(recorder.notices.last().contains(QStringLiteral("currentHotkey.txt")) &&
                     recorder.notices.last().contains(reason),
                 qPrintable(recorder.notices.last()));
        QCOMPARE(recorder.field().shownText(), shown);
        QVERIFY(output.text().find("Error writing to file: ") != std::string::npos);
        // However many notices there are by now, none may follow: after a failed save, a notice
        // about starting the listener would suggest that the hotkey was stored.
        const int count = recorder.notices.size();
        QTest::qWait(200);
        QCOMPARE(recorder.notices.size(), count);
        // On the full and the read-only disk the old hotkey must have survived the attempt. With
        // the folder removed there is no file to read, so that row skips the check.
        if (disk) {
            QCOMPARE(recorder.stored(), std::optional<std::string>("ctrl + alt + q"));
        }
    }

    // The window is 400 wide whatever the hotkey: a long one is shortened in the middle and
    // shown whole in the tooltip.
    void aLongHotkeyFitsTheWindow_data() {
        QTest::addColumn<QString>("hotkey");
        QTest::newRow("recorder's longest")
            << QStringLiteral("ctrl + print screen + numpad multiply");
        QTest::newRow("hand-edited") << QStringLiteral(
            "ctrl + alt + shift + page down + numpad multiply + numpad subtract + f12");
    }

    // A hotkey that fits is shown whole, at startup and once recorded.
    void aShortHotkeyIsShownWhole() {
        Recorder recorder(QStringLiteral("ctrl + alt + s"));
        HotkeyRecorderField& field = recorder.field();
        // The width is polled because the layout settles after the window is shown. A field at
        // least as wide as its size hint has room for the whole text, and the empty tooltip
        // confirms that nothing was cut.
        QTRY_VERIFY2(
            field.width() >= field.sizeHint().width(),
            qPrintable(
                QStringLiteral("%1 of %2").arg(field.width()).arg(field.sizeHint().width())));
        QCOMPARE(field.toolTip(), QString());

        recorder.click();
        recorder.down(kControlLeft);
        recorder.down(kShiftLeft);
        recorder.down(kA);
        recorder.up(kA);
        recorder.up(kShiftLeft);
        recorder.up(kControlLeft);
        QCOMPARE(recorder.stored(), std::optional<std::string>("ctrl + shift + a"));
        QTRY_VERIFY(field.width() >= field.sizeHint().width());
        QCOMPARE(field.toolTip(), QString());
    }

    void aLongHotkeyFitsTheWindow() {
        QFETCH(QString, hotkey);
        Recorder recorder(hotkey);
        HotkeyRecorderField& field = recorder.field();
        // A long text must not raise the window's minimum width, or the window would grow with the
        // hotkey. The field's right edge is checked as well: below 400 means its last pixel lies
        // in columns 0 to 399.
        QVERIFY(recorder.subject->window->minimumSizeHint().width() <= 400);
        const QRect place = recorder.subject->placeOf(&field);
        QVERIFY2(place.right() < 400, qPrintable(QString::number(place.right())));
        QCOMPARE(field.toolTip(), hotkey);
        // shownText() gives the full text even when the field draws a shortened one; fittedText()
        // is the one that gets cut.
        QCOMPARE(field.shownText(), hotkey);
        Recorder shortOne(QStringLiteral("ctrl + a"));
        QVERIFY(shortOne.field().toolTip().isEmpty());
    }

    // The pointer rests on the end of a long hotkey while a shorter one is recorded: the field
    // shrinks away from it, and its hover look goes with the pointer, which did not move.
    void theHoverLookFollowsAFieldThatShrinksAwayFromThePointer() {
        Recorder recorder(QStringLiteral("ctrl + alt + shift + page down"));
        HotkeyRecorderField& field = recorder.field();
        // Ten pixels from the right edge, so that even a modest loss of width leaves the pointer
        // outside the field. The real pointer is placed there, and the click uses the same point.
        const QPoint end(field.width() - 10, field.height() / 2);
        QCursor::setPos(field.mapToGlobal(end));
        QTRY_VERIFY(field.isHovered());
        QTest::mouseClick(&field, Qt::LeftButton, {}, end);
        QVERIFY(field.isRecording());
        recorder.down(kControlLeft);
        recorder.down(kA);
        recorder.up(kA);
        recorder.up(kControlLeft);
        QCOMPARE(field.shownText(), QStringLiteral("ctrl + a"));
        // Once the field is narrower than the pointer's x, the pointer lies outside it without
        // having moved. No mouse movement announces this, so the field has to notice it through
        // its own change of size.
        QTRY_VERIFY(field.width() < end.x());
        QTRY_VERIFY(!field.isHovered());
        QCOMPARE(recorder.borderColour(), QRgb(0xFF9E9E9E));
        // And back: the next long hotkey grows under the pointer.
        recorder.click();
        // None of the six keys is released, so the recording stays open and the growing text
        // widens the field until it reaches the resting pointer again.
        for (const PhysicalKey& key :
             {kControlLeft, kControlRight, kAltLeft, kAltRight, kShiftLeft, kA}) {
            recorder.down(key);
        }
        QTRY_VERIFY(field.isHovered());
    }

    // A hotkey file edited by hand may hold line breaks: the field stays one line, marks each
    // break and shortens the text as any long one.
    void aLineBreakInTheStoredHotkeyIsMarked_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        const QString mark = HotkeyRecorderField::kLineBreakMark;
        QTest::newRow("line feed") << QStringLiteral("ctrl + alt + s\nfoo")
                                   << QStringLiteral("ctrl + alt + s") + mark + "foo";
        // A carriage return with its line feed is one break and gets one mark, even at the very
        // end of the text. Marking each character separately would show two.
        QTest::newRow("carriage return and line feed")
            << QStringLiteral("ctrl + alt + s\r\n") << QStringLiteral("ctrl + alt + s") + mark;
        QTest::newRow("carriage return")
            << QStringLiteral("ctrl\r + a") << QStringLiteral("ctrl") + mark + " + a";
        // Too long for the window once the break is marked, so this row also covers shortening,
        // and the tooltip must then carry the mark too.
        QTest::newRow("long, shortened")
            << QStringLiteral("ctrl + alt + shift + page down + numpad multiply\nnumpad subtract")
            << QStringLiteral("ctrl + alt + shift + page down + numpad multiply") + mark +
                   "numpad subtract";
    }

    void aLineBreakInTheStoredHotkeyIsMarked() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Recorder recorder(stored);
        HotkeyRecorderField& field = recorder.field();
        QCOMPARE(field.shownText(), shown);
        const QString fitted = field.fittedText();
        // Checked on the text as drawn, since a break that survived there would give the field a
        // second line.
        QVERIFY(!fitted.contains(u'\n') && !fitted.contains(u'\r'));
        // Whether a text has to be cut depends on the font, so the check follows the result: a
        // text that differs from the full one must hold an ellipsis, and the tooltip must give the
        // whole.
        if (fitted != shown) {
            QVERIFY2(fitted.contains(QChar(0x2026)), qPrintable(fitted));
            QCOMPARE(field.toolTip(), shown);
        }
        const QRect place = recorder.subject->placeOf(&field);
        QVERIFY2(place.right() < 400, qPrintable(QString::number(place.right())));
        // One line: as tall as the field of a plain hotkey.
        Recorder plain(QStringLiteral("ctrl + a"));
        QCOMPARE(field.height(), plain.field().height());
    }

    void looks() {
        Recorder recorder(QStringLiteral("ctrl + a"));
        HotkeyRecorderField& field = recorder.field();
        // The border tells the state: grey at rest, blue under the pointer, red while recording.
        QCOMPARE(recorder.borderColour(), QRgb(0xFF9E9E9E));

        // The event is sent straight to the field, so the result does not depend on where the real
        // pointer happens to be.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&field, &enter);
        QVERIFY(field.isHovered());
        QCOMPARE(recorder.borderColour(), QRgb(0xFF2196F3));
        const QRect place = recorder.subject->placeOf(&field);
        // The blue fill at 10 % over the page's 0xFF222222: 0x22 + (0x21 - 0x22) * 26 / 255 …
        const QRgb fill = recorder.subject->picture().pixel(place.left() + 3, place.center().y());
        // Red barely changes: (33 - 34) * 26 / 255 is 0 in whole numbers, so 34 is expected, the
        // same as the page.
        QCOMPARE(qRed(fill), 0x22 + (0x21 - 0x22) * 0x1A / 255);
        // Blue shows the fill: 34 + (243 - 34) * 26 / 255 = 34 + 21 = 55. One step either way is
        // allowed for the rounding of the blend.
        QVERIFY(std::abs(qBlue(fill) - (0x22 + (0xF3 - 0x22) * 0x1A / 255)) <= 1);

        recorder.click();
        QCOMPARE(recorder.borderColour(), QRgb(0xFFF44336));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&field, &leave);
        // Recording outranks hovering: the border is red with the pointer inside and stays red
        // when it leaves. Only the fill goes, so the next check finds the plain page colour.
        QCOMPARE(recorder.borderColour(), QRgb(0xFFF44336));
        QCOMPARE(recorder.subject->picture().pixel(place.left() + 3, place.center().y()),
                 QRgb(0xFF222222));
        QCOMPARE(field.cursor().shape(), Qt::PointingHandCursor);
    }
};

// Widgets, focus and window activation need a full QApplication, which this macro makes, so a
// display platform must be available. The moc output is included here because the class has no
// header.
QTEST_MAIN(HotkeyRecorderFieldTest)
#include "HotkeyRecorderFieldTest.moc"

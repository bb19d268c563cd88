// The start/stop button with real listeners on the test display. The GUI runs in this process on
// the X display; the listener is the real program, found along PATH.
#include <signal.h>
#include <sys/types.h>

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "AppUnderTest.h"
#include "CapturedStdout.h"
#include "KeyPresses.h"
#include "ScopedVariable.h"
#include "ScopedWorkingDirectory.h"
#include "SmallFileSystem.h"
#include "StateFolder.h"
#include "XClientWatch.h"
#include "app/HotkeyTestField.h"
#include "common/SnackBarNotice.h"
#include "common/StateFileTasks.h"
#include "listener_control/ListenerControl.h"
#include "listener_control/ListenerFailureNotice.h"
#include "listener_control/ListenerProbe.h"
#include "listener_control/RunHotkeyListenerButton.h"
#include "listener_control/SystemListenerControl.h"

using namespace std::chrono_literals;
using zelvar::gui::ListenerControl;
using zelvar::gui::RunHotkeyListenerButton;
using zelvar::gui::testing::AppUnderTest;
using zelvar::gui::testing::ScopedVariable;
using zelvar::testing::CapturedStdout;
using zelvar::testing::ScopedWorkingDirectory;
using zelvar::testing::SmallFileSystem;
using zelvar::testing::StateFolder;

namespace {

// The folder of the listener under test. initTestCase() puts it first on PATH, so that the bare
// name quorvel leads to this program.
const QString kListenerFolder =
    QString::fromStdString(std::filesystem::path(ZELVAR_LISTENER_PATH).parent_path().string());

// Goes by the name the kernel keeps for the process. Without a process of that number the file
// cannot be read, the name stays empty and the answer is no. A killed child keeps its entry until
// its parent has collected it, so tests poll this after a kill. The name does not tell which state
// folder a listener belongs to.
bool isListenerProcess(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name == "quorvel";
}

// Asks the probe and waits for its answer.
bool probeAnswer() {
    // The probe is given no process number: its answer follows PID.txt in the working directory.
    // No answer within the wait counts as not running.
    std::optional<bool> answer;
    QObject context;
    zelvar::gui::isProcessRunning(&context, [&](bool running) { answer = running; });
    [[maybe_unused]] const bool answered = QTest::qWaitFor([&] { return answer.has_value(); });
    return answer.value_or(false);
}

// In milliseconds: how long the button may take to show play after its listener has gone.
constexpr int kWithinASecond = 1000;

// A listener of the tests' own, working in `folder`.
std::unique_ptr<QProcess> startListenerIn(const QString& folder, const QString& hotkey) {
    // The caller has to keep the returned object for as long as the listener is to run, because
    // destroying a QProcess kills a program that is still running.
    auto listener = std::make_unique<QProcess>();
    listener->setProgram(QString::fromUtf8(ZELVAR_LISTENER_PATH));
    listener->setArguments({hotkey});
    // The working directory decides which state folder the listener belongs to, and so which
    // PID.txt it records itself in.
    listener->setWorkingDirectory(folder);
    // Sends the listener's output to this process's own streams, where the fixture's capture finds
    // its "Listening for hotkey" line.
    listener->setProcessChannelMode(QProcess::ForwardedChannels);
    listener->start();
    [[maybe_unused]] const bool started = listener->waitForStarted();
    return listener;
}

// A state folder to work in, the program's content on the display, and whatever the program and
// its listeners print. Listeners left running are ended afterwards.
struct Fixture {
    // The order of the members matters: the folder must exist before `inside` enters it, and being
    // destroyed in reverse, the working directory is left before the folder goes.
    StateFolder folder;
    ScopedWorkingDirectory inside{folder.root()};
    CapturedStdout output;
    std::unique_ptr<AppUnderTest> subject;

    ~Fixture() {
        // The program's content goes first, so it neither reacts to the kill below nor adds a
        // notice to shownNotices, which is declared after it and would otherwise be destroyed
        // before it.
        subject.reset();
        // The file may hold a stale number, so a process is killed only if it carries the
        // listener's name. A test that overwrites PID.txt while a listener runs has to write the
        // real number back, or that listener is not found here.
        if (const auto pid = pidInFile(); pid && isListenerProcess(*pid)) {
            ::kill(*pid, SIGKILL);
            // Waits until the display has dropped the listener too, so that the next test's
            // listener, often of the same hotkey, does not meet this one there.
            zelvar::testing::waitUntilXClientGone(*pid, 5s);
        }
        // Standard output is captured during the test, so what was printed is shown on the error
        // output, and only when the test failed.
        if (QTest::currentTestFailed()) {
            std::cerr << "--- printed:\n" << output.text() << "---\n";
        }
    }

    // Starts the program's content and lets the button's own start-up probe answer: a probe
    // asked after it answers after it.
    void start() {
        // Files that the start-up probe is to see, such as a PID.txt, must be written before this
        // call.
        folder.write("newuser.txt", "false");
        subject = std::make_unique<AppUnderTest>();
        // Far longer than the waits in these tests, so a notice does not run out while one of them
        // is looking.
        subject->notices().setDisplayDuration(60s);
        probeAnswer();
        QTest::qWait(50);
    }
    RunHotkeyListenerButton& button() const {
        return *subject->window->findChild<RunHotkeyListenerButton*>();
    }
    // Without a point, QTest clicks the widget's centre, which lies inside the round face.
    void click() const { QTest::mouseClick(&button(), Qt::LeftButton); }
    std::optional<pid_t> pidInFile() const {
        const auto text = folder.read("PID.txt");
        if (!text || text->empty()) {
            return std::nullopt;
        }
        // std::stol takes a number followed by a line break, so "123\n" gives 123, but throws on
        // text that does not begin with a number. Do not call this while PID.txt holds letters.
        return static_cast<pid_t>(std::stol(*text));
    }
    QStringList notices() const { return shownNotices; }
    // Call it after start(), since the notice host belongs to the content built there. Notices
    // shown before this call are not recorded.
    void watchNotices() {
        QObject::connect(&subject->notices(), &zelvar::gui::NoticeHost::noticeShown,
                         [this](const QString& message) { shownNotices << message; });
    }
    // True for at least `count` occurrences, not for exactly that many. Exactly one is checked as
    // printed(text) together with !printed(text, 2).
    bool printed(const std::string& text, int count = 1) const {
        const std::string all = output.text();
        int found = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
            ++found;
        }
        return found >= count;
    }

    QStringList shownNotices;
};

}  // namespace

class RunHotkeyListenerButtonTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const QByteArray path = qgetenv("PATH");
        // The listener's folder goes in front as an entry of its own.
        // aFailedLaunchSaysSoAndShowsPlay() relies on that when it cuts PATH after the first
        // colon.
        qputenv("PATH", kListenerFolder.toLocal8Bit() + ':' + path);
    }

    // Started in a Wayland session, the listener works through XWayland, in X11 windows only:
    // the start's notice says so, and so does the listener, once, on its error output.
    void aStartOnWaylandSaysWhereTheHotkeyWorks() {
        // Set before the fixture is built, so the content sees it from its first moment, and taken
        // back only after the fixture has gone.
        const ScopedVariable wayland("WAYLAND_DISPLAY", "wayland-test");
        Fixture fixture;
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        fixture.start();
        fixture.watchNotices();
        // Printed by the start-up probe in a folder without a PID.txt. A click before the probe's
        // answer would have its look replaced by that answer.
        QTRY_VERIFY(fixture.printed("Error checking process: "));
        fixture.click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey \"ctrl + alt + s\""), 10000);
        QCOMPARE(fixture.notices(),
                 QStringList{ListenerControl::kStartedNotice +
                             " On Wayland, the hotkey works only while an X11 window has the "
                             "focus, and \u00DF goes only into X11 windows."});
        fixture.click();
        // Either the file is gone or its number no longer names a listener; both mean that the
        // stop has gone through.
        QTRY_VERIFY(!fixture.pidInFile() || !isListenerProcess(*fixture.pidInFile()));
    }

    // sway: the listener's own layer reaches every window, and the notice is the plain one.
    void aStartOnSwaySaysNothingOfX11() {
        const ScopedVariable wayland("WAYLAND_DISPLAY", "wayland-test");
        // No socket exists at this path: that the variable is set is enough for the plain notice.
        const ScopedVariable sway("SWAYSOCK", "/nonexistent/sway-ipc.sock");
        Fixture fixture;
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        fixture.start();
        fixture.watchNotices();
        QTRY_VERIFY(fixture.printed("Error checking process: "));
        fixture.click();
        QTRY_VERIFY(!fixture.notices().isEmpty());
        // Only the first notice is compared, as the listener may still fail without a sway to talk
        // to.
        QCOMPARE(fixture.notices().first(), ListenerControl::kStartedNotice);
    }

    void launchThenStop() {
        Fixture fixture;
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        fixture.start();
        fixture.watchNotices();
        QTRY_VERIFY(fixture.printed("Error checking process: "));
        QVERIFY(!fixture.button().isRunning());

        fixture.click();
        // Checked straight after the click, before the event loop turns: the look does not wait
        // for the process to start.
        QVERIFY2(fixture.button().isRunning(), "the look flips at the press");
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey \"ctrl + alt + s\""), 10000);
        // The hotkey read from the file is printed first, then the echo of the launch. In the echo
        // it stands in quotes because it contains blanks.
        QVERIFY(fixture.printed("ctrl + alt + s\n$ quorvel \"ctrl + alt + s\"\n"));
        QCOMPARE(fixture.notices(), QStringList{ListenerControl::kStartedNotice});
        const auto pid = fixture.pidInFile();
        QVERIFY(pid && isListenerProcess(*pid));
        QVERIFY(probeAnswer());

        // The number rule takes a line break after the number.
        fixture.folder.write("PID.txt", std::to_string(*pid) + "\n");
        QVERIFY(probeAnswer());
        fixture.click();
        QVERIFY(!fixture.button().isRunning());
        // The number is echoed without the line break that was put into the file above.
        QTRY_VERIFY(fixture.printed("$ kill -TERM " + std::to_string(*pid) + "\n"));
        QTRY_COMPARE(fixture.notices(), (QStringList{ListenerControl::kStartedNotice,
                                                     ListenerControl::kStoppedNotice}));
        QTRY_VERIFY(!isListenerProcess(*pid));
        // Its launch ends failing, as it must after a kill; the stop was ours, so no notice.
        QTRY_VERIFY(fixture.printed("Error running hotkey listener.\n"));
        // Leaves time for a wrong third notice from the failed launch, which the count would then
        // show.
        QTest::qWait(100);
        QCOMPARE(fixture.notices().size(), 2);
        QVERIFY(!fixture.button().isRunning());
        QVERIFY(!probeAnswer());
    }

    void aHotkeyWrittenByHandTypesSharpSIntoTheTestField() {
        Fixture fixture;
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        fixture.start();
        fixture.click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey"), 10000);
        QLineEdit* field = fixture.subject->page().testField()->lineEdit();
        // The key presses go through the X display to the window with the focus, so the window
        // must be active and the field focused before any key is pressed.
        fixture.subject->window->activateWindow();
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(field->hasFocus());
        zelvar::testing::pressKeysTogether({"Control_L", "Alt_L", "s"});
        QTRY_COMPARE(field->text(), QStringLiteral("ß"));
        zelvar::testing::pressKeysTogether({"Control_L", "Alt_L", "s"});
        QTRY_COMPARE(field->text(), QStringLiteral("ßß"));
        // Time for a character too many to arrive: two presses must give exactly two letters, with
        // no repeat and no plain s.
        QTest::qWait(200);
        QCOMPARE(field->text(), QStringLiteral("ßß"));
    }

    void noHotkeyMeansNoListener_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("printed");
        QTest::newRow("empty hotkey file")
            << true << QByteArray() << ListenerControl::kNoHotkeyNotice << "\n";
        QTest::newRow("no hotkey file") << false << QByteArray() << ListenerControl::kNoHotkeyNotice
                                        << "Error loading hotkey: ";
        // Far longer than any hotkey: not read, and left for the user to replace.
        QTest::newRow("a hotkey file of 10 MB")
            << true << QByteArray(10 << 20, 'a')
            << zelvar::gui::StateFileTasks::kHotkeyFileTooLongNotice
            << "holds more than 4096 bytes";
    }

    void noHotkeyMeansNoListener() {
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, content);
        QFETCH(QString, notice);
        QFETCH(QString, printed);
        Fixture fixture;
        if (fileExists) {
            fixture.folder.write("currentHotkey.txt", content.toStdString());
        }
        fixture.start();
        fixture.watchNotices();
        fixture.click();
        QVERIFY(fixture.button().isRunning());
        QTRY_VERIFY(!fixture.button().isRunning());
        QCOMPARE(fixture.notices(), QStringList{notice});
        QVERIFY(fixture.printed(printed.toStdString()));
        if (fileExists) {
            QCOMPARE(fixture.folder.read("currentHotkey.txt"), content.toStdString());
        }
        QVERIFY(!fixture.printed("$ "));
        QVERIFY(!fixture.pidInFile());
    }

    // A launch that fails without a stop of ours returns to the play look and says why.
    void aFailedLaunchSaysSoAndShowsPlay_data() {
        QTest::addColumn<QByteArray>("hotkeyFile");
        QTest::addColumn<bool>("listenerOnPath");
        QTest::addColumn<QString>("notice");
        QTest::newRow("the listener program is missing")
            << QByteArray("ctrl + alt + s") << false
            << zelvar::gui::listenerMissingNotice("quorvel",
                                                  QCoreApplication::applicationDirPath());
        QTest::newRow("a hotkey the listener refuses")
            << QByteArray("ctrl + nosuchkey") << true
            << QStringLiteral(
                   "Hotkey listener could not start: ctrl + nosuchkey names a key that "
                   "is unknown or not on the keyboard layout.");
    }

    void aFailedLaunchSaysSoAndShowsPlay() {
        QFETCH(QByteArray, hotkeyFile);
        QFETCH(bool, listenerOnPath);
        const QByteArray path = qgetenv("PATH");
        if (!listenerOnPath) {
            // Cuts off the first entry, the one initTestCase() added, so quorvel is no longer
            // found along the path.
            qputenv("PATH", path.mid(path.indexOf(':') + 1));
        }
        Fixture fixture;
        fixture.folder.write("currentHotkey.txt", hotkeyFile.toStdString());
        fixture.start();
        fixture.watchNotices();
        fixture.click();
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.button().isRunning(), 10000);
        // The shortened path has to stay until the launch has failed. It is put back here so that
        // later tests find the listener again.
        qputenv("PATH", path);
        QFETCH(QString, notice);
        // The start notice comes first even for a launch that fails, and the reason follows as a
        // second notice.
        QTRY_COMPARE(fixture.notices(), (QStringList{ListenerControl::kStartedNotice, notice}));
        QVERIFY(fixture.printed("Error running hotkey listener.\n"));
        // ...and, on the line after it, the runner's own reason.
        const std::string reason = listenerOnPath ? "command " : "could not start quorvel: it is ";
        QVERIFY(fixture.printed("Error running hotkey listener.\n" + reason));
    }

    // The listener cannot record itself: the notice says why, and no listener is left.
    void aStateFolderThatCannotBeWrittenSaysWhyTheListenerCouldNotStart_data() {
        QTest::addColumn<bool>("full");
        QTest::newRow("read-only") << false;
        QTest::newRow("full") << true;
    }

    void aStateFolderThatCannotBeWrittenSaysWhyTheListenerCouldNotStart() {
        QFETCH(bool, full);
        Fixture fixture;
        // Mounted before the state files are written, because a mount hides whatever the folder
        // held before. It is destroyed before the fixture, being declared after it.
        SmallFileSystem disk(fixture.folder.root() / "assets");
        if (!disk.mountFailure().empty()) {
            // Where the test may not mount a file system it is skipped, not failed.
            QSKIP(disk.mountFailure().c_str());
        }
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        // start() writes this file as well, but by then the folder may no longer take it, so it is
        // put there while writing still works.
        fixture.folder.write("newuser.txt", "false");
        full ? disk.fill() : disk.makeReadOnly();
        fixture.start();
        fixture.watchNotices();
        fixture.click();
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.button().isRunning(), 10000);
        QTRY_COMPARE(fixture.notices(),
                     (QStringList{ListenerControl::kStartedNotice,
                                  QStringLiteral("Hotkey listener could not start: the state "
                                                 "folder \"assets\" is missing or cannot be "
                                                 "written.")}));
        QVERIFY(!fixture.pidInFile());
        // The content is let go here, while the mounted folder is still there; left to the
        // fixture's destructor, it would outlive the mount.
        fixture.subject.reset();
    }

    // Whatever the stored text holds, the only program started is the listener, with the text
    // (less one final line break) as its one argument; the listener refuses these, and the notice
    // says so. A stand-in first on the search path records the arguments, then runs the listener.
    void aHostileHotkeyTextIsTheListenersOneArgument_data() {
        QTest::addColumn<QByteArray>("hotkeyFile");
        QTest::addColumn<QByteArray>("argument");  // empty: nothing may be started
        QTest::addColumn<QString>("notice");       // after the start notice, if started
        const auto same = [](const char* row, const QByteArray& text) {
            QTest::newRow(row) << text << text
                               << zelvar::gui::listenerFailureNotice(4, QString::fromUtf8(text));
        };
        same("double quotes", "ctrl + \"; touch pwned; \"");
        same("single quotes", "ctrl + '; touch pwned; '");
        same("both quote kinds", "ctrl + \"'\"'; touch pwned");
        same("semicolon", "ctrl + a; touch pwned");
        same("and", "ctrl + a && touch pwned");
        same("pipe", "ctrl + a | touch pwned");
        same("command substitution", "ctrl + $(touch pwned)");
        same("back quotes", "ctrl + `touch pwned`");
        same("windows variable", "ctrl + %PATH% & touch pwned");
        same("tab and blanks", "ctrl +\t\t   a");
        // As long as the hotkey file may be (a longer one is not read).
        same("4 KB line", "ctrl + " + QByteArray(4096 - 7, 'q'));
        QTest::newRow("final line break dropped")
            << QByteArray("ctrl + `touch pwned`\n") << QByteArray("ctrl + `touch pwned`")
            << zelvar::gui::listenerFailureNotice(4, QStringLiteral("ctrl + `touch pwned`"));
        // Read as UTF-8, the mark is no part of the text (as editors that write one mean it).
        QTest::newRow("byte-order mark") << QByteArray(
                                                "\xEF\xBB\xBF"
                                                "ctrl + alt + s")
                                         << QByteArray("ctrl + alt + s") << QString();
        QTest::newRow("a line break inside") << QByteArray("ctrl + a\ntouch pwned") << QByteArray()
                                             << ListenerControl::kLineBreakInHotkeyNotice;
        QTest::newRow("two final line breaks") << QByteArray("ctrl + alt + s\n\n") << QByteArray()
                                               << ListenerControl::kLineBreakInHotkeyNotice;
        QTest::newRow("a carriage return inside")
            << QByteArray("ctrl + a\rtouch pwned") << QByteArray()
            << ListenerControl::kLineBreakInHotkeyNotice;
        QTest::newRow("invalid UTF-8") << QByteArray("ctrl + \xE9; touch pwned") << QByteArray()
                                       << ListenerControl::kNoHotkeyNotice;
        QTest::newRow("a lone line break")
            << QByteArray("\n") << QByteArray() << ListenerControl::kNoHotkeyNotice;
    }

    void aHostileHotkeyTextIsTheListenersOneArgument() {
        QFETCH(QByteArray, hotkeyFile);
        QFETCH(QByteArray, argument);
        QFETCH(QString, notice);
        Fixture fixture;
        const std::filesystem::path standIn = fixture.folder.root() / "stand-in";
        std::filesystem::create_directories(standIn);
        {
            // The inner block closes the stream, so the script is complete and no longer open for
            // writing when it is run.
            std::ofstream script(standIn / "quorvel");
            // The text is passed to printf as data for '%s', so its own percent signs and
            // backslashes are recorded unchanged. exec then turns the same process into the real
            // listener, which keeps the process number and gets the same arguments.
            script << "#!/bin/sh\n"
                   << "printf '%s' \"$#\" > '" << (standIn / "count").string() << "'\n"
                   << "printf '%s' \"$1\" > '" << (standIn / "first").string() << "'\n"
                   << "exec '" << ZELVAR_LISTENER_PATH << "' \"$@\"\n";
        }
        std::filesystem::permissions(standIn / "quorvel", std::filesystem::perms::owner_all);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(standIn.string()) + ':' + path);
        fixture.folder.write("currentHotkey.txt", hotkeyFile.toStdString());
        fixture.start();
        fixture.watchNotices();
        fixture.click();
        // An empty notice marks the row whose hotkey is valid: there the listener comes up and the
        // button stays at stop. In the other rows the button returns to play.
        if (notice.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey"), 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!fixture.button().isRunning(), 10000);
        }
        QTest::qWait(100);
        qputenv("PATH", path);

        const auto readFile = [](const std::filesystem::path& file) -> std::optional<QByteArray> {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                return std::nullopt;
            }
            return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
        };
        // The state folder is the working directory, so a shell that ran the text's "touch pwned"
        // would have left the file here.
        QVERIFY(!std::filesystem::exists(fixture.folder.root() / "pwned"));
        if (argument.isEmpty()) {
            QVERIFY(!readFile(standIn / "count"));
            QVERIFY(!fixture.printed("$ "));
            QCOMPARE(fixture.notices(), QStringList{notice});
            return;
        }
        // A count of 1 shows that nothing split the text at its blanks or quotes; the next check
        // shows that it also arrived unchanged.
        QCOMPARE(readFile(standIn / "count"), std::optional<QByteArray>("1"));
        QCOMPARE(readFile(standIn / "first"), std::optional<QByteArray>(argument));
        QVERIFY(fixture.printed("$ "));
        // No second echo, so nothing was launched beside the listener. None of the hotkey texts
        // contains "$ " itself, not even the one with "$(".
        QVERIFY(!fixture.printed("$ ", 2));
        QStringList notices{ListenerControl::kStartedNotice};
        if (!notice.isEmpty()) {
            notices << notice;
            // A refused text leaves the file as the user wrote it.
            QCOMPARE(fixture.folder.read("currentHotkey.txt"), hotkeyFile.toStdString());
        }
        QTRY_COMPARE(fixture.notices(), notices);
    }

    // A NUL would cut the listener's argument short: such a file starts nothing.
    void aHotkeyFileWithANulStartsNothing() {
        Fixture fixture;
        // The length is given because a plain C string would end at the NUL: 14 characters of
        // hotkey, the NUL and the b make 16.
        fixture.folder.write("currentHotkey.txt", std::string("ctrl + alt + a\0b", 16));
        fixture.start();
        fixture.watchNotices();
        fixture.click();
        QTRY_VERIFY(!fixture.button().isRunning());
        QCOMPARE(fixture.notices(), QStringList{ListenerControl::kNulInHotkeyNotice});
        QVERIFY(fixture.printed("Error running hotkey listener.\n"));
        QVERIFY(!fixture.printed("$ "));
        QVERIFY(!fixture.pidInFile());
    }

    // Editors end a file with a line break: one is no part of the hotkey, and the file stays.
    void aFinalLineBreakIsNoPartOfTheHotkey_data() {
        QTest::addColumn<QByteArray>("hotkeyFile");
        QTest::newRow("LF") << QByteArray("ctrl + alt + s\n");
        QTest::newRow("CRLF") << QByteArray("ctrl + alt + s\r\n");
    }

    void aFinalLineBreakIsNoPartOfTheHotkey() {
        QFETCH(QByteArray, hotkeyFile);
        Fixture fixture;
        fixture.folder.write("currentHotkey.txt", hotkeyFile.toStdString());
        fixture.start();
        fixture.click();
        // The listener names the hotkey without the line break, and the echo checked next shows
        // that it was already gone when the argument was passed.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey \"ctrl + alt + s\""), 10000);
        QVERIFY(fixture.printed("$ quorvel \"ctrl + alt + s\"\n"));
        QVERIFY(fixture.button().isRunning());
    }

    // The number in the PID file may be stale and taken by another program, or name a listener
    // of another state folder: the probe says no, and the stop ends none of them.
    void theStopEndsOnlyThisFoldersListener_data() {
        QTest::addColumn<QString>("other");
        QTest::newRow("another program") << "sleep";
        QTest::newRow("a namesake in another folder") << "namesake";
        QTest::newRow("the listener of another state folder") << "listener";
    }

    void theStopEndsOnlyThisFoldersListener() {
        QFETCH(QString, other);
        Fixture fixture;
        // Declared before the decoy, so the decoy is ended before the folder it works in is
        // removed.
        StateFolder elsewhere;
        QProcess decoy;
        decoy.setWorkingDirectory(QString::fromStdString(elsewhere.root().string()));
        decoy.setProcessChannelMode(QProcess::ForwardedChannels);
        if (other == "sleep") {
            decoy.start("sleep", {"60"});
        } else if (other == "namesake") {
            // A sleep under the listener's file name gets the listener's process name too, so the
            // name alone would take it for one. What gives it away is the folder it works in.
            const auto namesake = elsewhere.root() / "quorvel";
            std::filesystem::copy_file("/bin/sleep", namesake);
            decoy.start(QString::fromStdString(namesake.string()), {"60"});
        } else {
            decoy.start(QString::fromUtf8(ZELVAR_LISTENER_PATH), {"ctrl + alt + d"});
        }
        QVERIFY(decoy.waitForStarted());
        const std::string decoyPid = std::to_string(decoy.processId());
        if (other == "listener") {
            QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey \"ctrl + alt + d\""),
                                     10000);
        }
        fixture.folder.write("PID.txt", decoyPid);
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        fixture.start();
        QVERIFY(!probeAnswer());
        // Time in which a wrong answer from the start-up probe could still turn the look to stop.
        QTest::qWait(200);
        QVERIFY(!fixture.button().isRunning());

        // Started, and then the file names the other process, as after an edit or a reboot.
        fixture.click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey \"ctrl + alt + s\""), 10000);
        // Kept before the file is overwritten, both to check that this listener survives the stop
        // and to put its number back.
        const auto listener = fixture.pidInFile();
        QVERIFY(probeAnswer());
        fixture.folder.write("PID.txt", decoyPid);
        QVERIFY(!probeAnswer());
        fixture.click();
        // The stop goes by the number in the file alone. Finding no listener of this folder behind
        // it, it signals neither the decoy nor the real listener, and the button shows play all
        // the same.
        QTRY_VERIFY(fixture.printed("No hotkey listener runs as process " + decoyPid));
        QVERIFY(!fixture.button().isRunning());
        QVERIFY(!fixture.printed("$ kill"));
        QTest::qWait(100);
        QCOMPARE(decoy.state(), QProcess::Running);
        QVERIFY(listener && isListenerProcess(*listener));
        // With the real number back in the file, the fixture's destructor finds the listener and
        // ends it.
        fixture.folder.write("PID.txt", std::to_string(*listener));
        decoy.kill();
        decoy.waitForFinished();
    }

    // These numbers matter because of what kill() makes of them: 0 means the caller's whole
    // process group, and -1 every process the caller may signal. Letters must not end up as 0
    // either.
    void noNumberAboveZeroIsEverSignalled_data() {
        QTest::addColumn<QByteArray>("pidFile");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("minus one") << QByteArray("-1");
        QTest::newRow("letters") << QByteArray("quorvel");
    }

    void noNumberAboveZeroIsEverSignalled() {
        QFETCH(QByteArray, pidFile);
        Fixture fixture;
        fixture.folder.write("PID.txt", pidFile.toStdString());
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        fixture.start();
        QVERIFY(!probeAnswer());
        // From the stop look, with the file spoiled while the listener runs.
        fixture.click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey"), 10000);
        // Read while the file still holds the listener's own number, which is needed again at the
        // end.
        const auto listener = fixture.pidInFile();
        fixture.folder.write("PID.txt", pidFile.toStdString());
        fixture.click();
        QTRY_VERIFY(fixture.printed("No PID found to kill.\n"));
        QVERIFY(!fixture.printed("$ kill"));
        // Needed for the fixture's destructor, which reads the number to end the listener and
        // could not convert the letters of the last row.
        fixture.folder.write("PID.txt", std::to_string(*listener));
    }

    // Only the round face is the button: its square's corners belong to what lies beneath.
    void onlyTheCircleIsTheButton_data() {
        // Measured from the centre (28, 28): the point (28, 8) is 20 away and inside the circle,
        // while (3, 3) and (53, 53) are about 35 away, inside the square but outside the circle.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("presses");
        QTest::newRow("centre") << QPoint(28, 28) << true;
        QTest::newRow("near the edge, inside") << QPoint(28, 8) << true;
        QTest::newRow("top-left corner") << QPoint(3, 3) << false;
        QTest::newRow("bottom-right corner") << QPoint(53, 53) << false;
    }

    void onlyTheCircleIsTheButton() {
        QFETCH(QPoint, at);
        QFETCH(bool, presses);
        Fixture fixture;
        // With an empty hotkey, a press that does reach the button starts no listener.
        fixture.folder.write("currentHotkey.txt", "");
        fixture.start();
        QSignalSpy pressed(&fixture.button(), &QAbstractButton::pressed);
        QTest::mouseClick(&fixture.button(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(pressed.count(), presses ? 1 : 0);
    }

    void twoQuickPressesEndAtPlay() {
        Fixture fixture;
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        fixture.start();
        // The event loop does not turn between the two clicks, so the stop comes before the
        // listener can have recorded itself.
        fixture.click();
        fixture.click();
        QVERIFY(!fixture.button().isRunning());
        // The stop read the PID file before the listener wrote it; the launch goes on regardless.
        QTRY_VERIFY(fixture.printed("No PID found to kill.\n"));
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey"), 10000);
        // The listener now runs while the button shows play. The wait gives its late start the
        // chance to flip the look, which it must not do.
        QTest::qWait(200);
        QVERIFY(!fixture.button().isRunning());
    }

    void theProbeAnswerReplacesTheLookOfAnEarlierPress() {
        Fixture fixture;
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        fixture.folder.write("newuser.txt", "false");
        // Built by hand, because start() would let the probe answer before the click.
        fixture.subject = std::make_unique<AppUnderTest>();
        // Before the event loop has run once, so before the probe can have answered.
        fixture.click();
        QVERIFY(fixture.button().isRunning());
        // The probe found no running listener, and its answer overrides the look of the press. The
        // launch is not called off, as the next line shows.
        QTRY_VERIFY(!fixture.button().isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey"), 10000);
        QVERIFY(!fixture.button().isRunning());
    }

    // Found at start or not, the look follows the listener it stands for: once that one has
    // gone, the button shows play within a second and the notice says why.
    void theStartUpProbeFindsARunningListenerAndFollowsIt() {
        Fixture fixture;
        // Works in the fixture's own state folder, so its PID.txt is the one the start-up probe
        // reads.
        auto listener = startListenerIn(QDir::currentPath(), "ctrl + alt + s");
        // The listener must be up and recorded before the content is built, or the probe would
        // find nothing.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey"), 10000);
        fixture.start();
        fixture.watchNotices();
        QTRY_VERIFY(fixture.button().isRunning());
        listener->kill();
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.button().isRunning(), kWithinASecond);
        // No start notice, since the button launched nothing, and the plain end notice: this
        // listener was started by the test, not by the GUI.
        QTRY_COMPARE(fixture.notices(), QStringList{ListenerControl::kEndedNotice});
    }

    // This listener was launched by the button, so the outcome of its launch tells that a signal
    // ended it, and the notice can say more than that it has gone.
    void aListenerEndedFromOutsideTurnsTheLookToPlay() {
        Fixture fixture;
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        fixture.start();
        fixture.watchNotices();
        fixture.click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey"), 10000);
        const auto pid = fixture.pidInFile();
        QVERIFY(pid && isListenerProcess(*pid));
        ::kill(*pid, SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.button().isRunning(), kWithinASecond);
        QTRY_COMPARE(fixture.notices(), (QStringList{ListenerControl::kStartedNotice,
                                                     ListenerControl::kEndedFromOutsideNotice}));
    }

    // Asked to end, the listener lets go of the keys it holds first; one that cannot answer
    // (held up by a SIGSTOP) is ended all the same.
    void aListenerThatDoesNotEndWhenAskedIsEnded() {
        Fixture fixture;
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        fixture.start();
        fixture.click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey"), 10000);
        const auto pid = fixture.pidInFile();
        QVERIFY(pid && isListenerProcess(*pid));
        ::kill(*pid, SIGSTOP);
        fixture.click();
        QTRY_VERIFY(fixture.printed("$ kill -TERM " + std::to_string(*pid) + "\n"));
        // SIGTERM stays pending in a stopped process, whereas SIGKILL ends it regardless. The
        // limit is the time allowed for a polite end plus 5 seconds for the forced one.
        QTRY_VERIFY_WITH_TIMEOUT(!isListenerProcess(*pid),
                                 zelvar::gui::SystemListenerControl::kPoliteEndMs + 5000);
        QVERIFY(fixture.printed("$ kill -KILL " + std::to_string(*pid) + "\n"));
        QVERIFY(!fixture.button().isRunning());
    }

    // Another state folder's listener of the same hotkey takes it over: this folder's gives way.
    void aListenerTakenOverFromElsewhereTurnsTheLookToPlay() {
        Fixture fixture;
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        fixture.start();
        fixture.watchNotices();
        fixture.click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey"), 10000);
        // Declared before the newer listener, so that the folder outlasts the process working in
        // it.
        StateFolder elsewhere;
        auto newer =
            startListenerIn(QString::fromStdString(elsewhere.root().string()), "ctrl + alt + s");
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.button().isRunning(), 10000);
        QTRY_COMPARE(fixture.notices(), (QStringList{ListenerControl::kStartedNotice,
                                                     ListenerControl::kTakenOverNotice}));
        // This listener is recorded in the other folder, where the fixture's destructor does not
        // look, so the test ends it itself.
        newer->kill();
        newer->waitForFinished();
    }

    // A newer listener of this folder (started from a terminal, say) is the one the look stands
    // for from then on.
    void aNewerListenerOfThisFolderIsFollowed() {
        Fixture fixture;
        fixture.folder.write("currentHotkey.txt", "ctrl + alt + s");
        fixture.start();
        fixture.watchNotices();
        fixture.click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.printed("Listening for hotkey"), 10000);
        const auto first = fixture.pidInFile();
        auto newer = startListenerIn(QDir::currentPath(), "ctrl + alt + s");
        // Wait for the first listener to go before looking at the file, so that the checks below
        // see the state after the change.
        QTRY_VERIFY_WITH_TIMEOUT(first && !isListenerProcess(*first), 10000);
        QTRY_VERIFY(fixture.pidInFile() == newer->processId());
        QTest::qWait(200);  // nothing is to happen: the look stays
        QVERIFY(fixture.button().isRunning());
        // Being replaced within the same folder is not a takeover: neither an end nor a takeover
        // is announced.
        QCOMPARE(fixture.notices(), QStringList{ListenerControl::kStartedNotice});

        newer->kill();
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.button().isRunning(), kWithinASecond);
        // The plain end notice, although the button launched the first listener: the one that
        // ended here was started by the test.
        QTRY_COMPARE(fixture.notices(),
                     (QStringList{ListenerControl::kStartedNotice, ListenerControl::kEndedNotice}));
    }
};

// The widgets need a QApplication and a display, so this is QTEST_MAIN and not the guiless
// variant, which provides only a QCoreApplication.
QTEST_MAIN(RunHotkeyListenerButtonTest)
#include "RunHotkeyListenerButtonTest.moc"

// The start-at-login switch of the title bar, against the system's real entry: an XDG autostart
// entry in a configuration folder of the test's own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>

#include "AppUnderTest.h"
#include "KeyEvents.h"
#include "ScopedVariable.h"
#include "ScopedWorkingDirectory.h"
#include "SmallFileSystem.h"
#include "StateFolder.h"
#include "app/DraggableAppBar.h"
#include "common/StateFileTasks.h"
#include "hotkey/HotkeyRecorderField.h"
#include "listener_control/DesktopEntryText.h"
#include "listener_control/LoginStartChoice.h"
#include "listener_control/LoginStartEntry.h"

using namespace std::chrono_literals;
using namespace zelvar::gui::testing;
using zelvar::gui::HotkeyRecorderField;
using zelvar::gui::LoginStartChoice;
using zelvar::gui::LoginStartEntry;
using zelvar::gui::testing::ScopedVariable;
using zelvar::testing::ScopedWorkingDirectory;
using zelvar::testing::SmallFileSystem;
using zelvar::testing::StateFolder;
namespace LoginStart = zelvar::gui::LoginStart;

namespace {

// Drives the title bar's switch in a real application window and checks each result against the
// autostart entry on disk, not only against the widget. A test first builds a Setting, which
// points the environment and the state folder at temporary places, and then a Window, which waits
// until the switch has read the entry there. The order matters: an entry or state file that the
// window should see at opening has to exist before the Window does. Clicks and recorded keys then
// go in as Qt events, and the outcome is read from the switch, the collected notices and the
// entry. The last tests leave the window out and exercise the entry's text and its writing
// directly.
const QString kListener = QFileInfo(QStringLiteral(ZELVAR_LISTENER_PATH)).canonicalFilePath();
const QString kStartListener = QStringLiteral("--start-listener");
const QString kTooFew = QStringLiteral("Please select 2 or more keys.");

// A configuration folder of its own (made by the program when it needs it), a state folder with
// `hotkey` stored, and the listener found along PATH, as beside an installed GUI.
struct Setting {
    // The members' order counts. Both old values are taken by initializers, before the
    // constructor's body changes the variables, and `inside` is built from `folder`, so it is
    // declared after it and destroyed before it.
    QTemporaryDir home;
    QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    QByteArray oldPath = qgetenv("PATH");
    StateFolder folder;
    ScopedWorkingDirectory inside{folder.root()};

    // With `listenerFound` false, PATH stays as the test run got it, so a case that expects no
    // listener needs a machine where PATH does not lead to one.
    explicit Setting(const std::string& hotkey, bool listenerFound = true) {
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        if (listenerFound) {
            // The listener's folder goes in front, so it is searched before any other folder that
            // holds a program of the same name.
            qputenv("PATH", QFileInfo(kListener).path().toLocal8Bit() + ':' + oldPath);
        }
        folder.write("newuser.txt", "false");
        folder.write("currentHotkey.txt", hotkey);
        // The hotkey is handed over in memory as well as in the file above, so that both agree
        // when the window is built.
        zelvar::gui::StateFileTasks::setStartupHotkey(QString::fromStdString(hotkey));
    }
    ~Setting() {
        qputenv("XDG_CONFIG_HOME", oldConfig);
        qputenv("PATH", oldPath);
    }

    QString autostartFolder() const { return home.path() + QStringLiteral("/config/autostart"); }
    QString folderPath() const { return QString::fromStdString(folder.root().string()); }
    // What the switch writes: this program, which starts the stored hotkey at login.
    LoginStartEntry entryHere() const {
        return {QCoreApplication::applicationFilePath(), {kStartListener}, folderPath()};
    }
    // What an older program wrote: the listener itself, with the hotkey.
    LoginStartEntry listenersOwnEntryHere(const QString& hotkey) const {
        return {kListener, {hotkey}, folderPath()};
    }
    // The error text is dropped here: callers learn only whether an entry came back. Comparing the
    // optional with a LoginStartEntry fails when it is empty.
    std::optional<LoginStartEntry> entry() const {
        QString error;
        return LoginStart::read(error);
    }
};

// The window, its switch, and the notices it showed.
struct Window {
    std::unique_ptr<AppUnderTest> subject = std::make_unique<AppUnderTest>();
    QStringList notices;

    // Needs a Setting that is already in place. The short durations let notices follow each other
    // quickly enough for the tests' waits.
    Window() {
        subject->notices().setAnimationDuration(1ms);
        subject->notices().setDisplayDuration(10ms);
        // The lambda holds `this`, so a Window must stay where it was built; its unique_ptr and
        // its own destructor already rule out copies and moves.
        QObject::connect(&subject->notices(), &zelvar::gui::NoticeHost::noticeShown,
                         [this](const QString& message) { notices << message; });
        [[maybe_unused]] const bool active = subject->activate();
        // The switch reads the system's entry once the first frame is out.
        [[maybe_unused]] const bool read =
            QTest::qWaitFor([&] { return !choice().toolTip().isEmpty(); });
    }
    // The application goes first, while `notices` still exists: left to the members' reverse
    // order, the list would die before the object whose signal appends to it. Waiting for the
    // state files' work then keeps it from running on into the end of the Setting, which is
    // declared earlier and so outlives the Window.
    ~Window() {
        subject.reset();
        zelvar::gui::StateFileTasks::waitForPendingWork();
    }

    LoginStartChoice& choice() const { return *subject->page().appBar()->loginStart(); }
    void click() const { QTest::mouseClick(&choice(), Qt::LeftButton); }
    HotkeyRecorderField& field() const {
        return *subject->window->findChild<HotkeyRecorderField*>();
    }
    // Records the keys pressed in order and let go in reverse.
    void record(const std::vector<PhysicalKey>& keys) const {
        // The click gives the field the focus. The keys below go to whichever widget has the
        // focus, as real ones would, so this works only in an active window.
        QTest::mouseClick(&field(), Qt::LeftButton);
        for (const PhysicalKey& key : keys) {
            QKeyEvent press = keyEvent(QEvent::KeyPress, key);
            // sendEvent delivers before it returns and does not take the event over, which is why
            // an event on the stack will do.
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
        // For Ctrl and B the field sees Ctrl down, B down, B up, Ctrl up.
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            QKeyEvent release = keyEvent(QEvent::KeyRelease, *key);
            QApplication::sendEvent(QApplication::focusWidget(), &release);
        }
    }
};

// Passes only when the checker ends with code 0 and prints nothing, so a mere warning fails too.
// `report` is set on every path, for the failure message.
bool validates(const QString& path, QString& report) {
    QProcess validator;
    validator.start(QStringLiteral("desktop-file-validate"), {path});
    // This is false after ten seconds, and also when the checker could not be started at all;
    // errorString tells which.
    if (!validator.waitForFinished(10000)) {
        report = QStringLiteral("desktop-file-validate did not run: ") + validator.errorString();
        return false;
    }
    report =
        QString::fromUtf8(validator.readAllStandardOutput() + validator.readAllStandardError());
    return validator.exitCode() == 0 && report.trimmed().isEmpty();
}

}  // namespace

class LoginStartChoiceTest : public QObject {
    Q_OBJECT

private slots:
    // The folder is made when missing, the entry starts this program, which starts this folder's
    // listener with the stored hotkey, and turning the switch off takes the entry away.
    void turningOnWritesTheEntryAndTurningOffRemovesIt() {
        Setting setting("ctrl + alt + s");
        Window window;
        QVERIFY(!window.choice().isChecked());
        // Opening the window alone must not create anything, so the folder is checked before the
        // first click.
        QVERIFY(!QFileInfo::exists(setting.autostartFolder()));

        window.click();
        // The switch changes some time after the click, so this waits. The entry is compared right
        // afterwards without waiting: once the switch shows on, the file must already be complete.
        QTRY_VERIFY(window.choice().isChecked());
        QCOMPARE(setting.entry(), setting.entryHere());
        QCOMPARE(LoginStart::entryPath(),
                 setting.autostartFolder() + QStringLiteral("/zelvar-hotkey-listener.desktop"));
        QString report;
        QVERIFY2(validates(LoginStart::entryPath(), report), qPrintable(report));
        QTRY_COMPARE(window.notices,
                     QStringList{LoginStartChoice::kOnNotice.arg("ctrl + alt + s")});
        QVERIFY(window.choice().toolTip().contains(QStringLiteral("on, with ctrl + alt + s")));

        window.click();
        QTRY_VERIFY(!window.choice().isChecked());
        // Again no waiting: the switch may show off only when the entry is gone.
        QVERIFY(!QFileInfo::exists(LoginStart::entryPath()));
        // The list is never cleared, so the notice of turning off is the second one.
        QTRY_COMPARE(window.notices.size(), 2);
        QCOMPARE(window.notices.last(), LoginStartChoice::kOffNotice);
    }

    void spaceTurnsItOn() {
        Setting setting("ctrl + alt + s");
        Window window;
        // The focus is given as by the Tab key, so the switch is worked here without any mouse
        // event.
        window.choice().setFocus(Qt::TabFocusReason);
        QTest::keyClick(&window.choice(), Qt::Key_Space);
        QTRY_VERIFY(window.choice().isChecked());
        QVERIFY(setting.entry().has_value());
    }

    // The switch shows what the system holds when the window opens.
    void theSwitchShowsTheSystemsEntry_data() {
        QTest::addColumn<QString>("program");  // empty: no entry
        QTest::addColumn<QString>("folder");   // empty: the state folder
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("reason");  // a part of it
        QTest::addColumn<bool>("noticed");
        QTest::newRow("none") << QString() << QString() << false << false << QString() << false;
        QTest::newRow("this folder's entry")
            << QString("this") << QString() << false << true << QString() << false;
        QTest::newRow("this program in another folder")
            << QString("this") << QStringLiteral("/tmp") << false << false
            << QStringLiteral(" in /tmp.") << false;
        QTest::newRow("an older program's entry for this folder")
            << kListener << QString() << false << true << QString() << false;
        QTest::newRow("an older program's entry for another folder")
            << kListener << QStringLiteral("/tmp") << false << false << QStringLiteral(" in /tmp.")
            << false;
        QTest::newRow("a program that has moved")
            << QStringLiteral("/nowhere/quorvel") << QString() << false << false
            << LoginStartChoice::kMovedNotice.arg("/nowhere/quorvel") << true;
        // The entry is right in every other way, so only the appended Hidden key can turn the
        // switch off; neither a reason nor a notice is expected.
        QTest::newRow("hidden by the user")
            << QString("this") << QString() << true << false << QString() << false;
    }
    void theSwitchShowsTheSystemsEntry() {
        QFETCH(QString, program);
        QFETCH(QString, folder);
        QFETCH(bool, hidden);
        QFETCH(bool, on);
        QFETCH(QString, reason);
        QFETCH(bool, noticed);
        Setting setting("ctrl + alt + s");
        // An empty program leaves the configuration folder without an entry. "this" is a marker
        // for the running program, whose path is not a constant; other values are used as paths.
        if (!program.isEmpty()) {
            LoginStartEntry entry = program == QStringLiteral("this")
                                        ? setting.entryHere()
                                        : setting.listenersOwnEntryHere("ctrl + alt + s");
            if (program != QStringLiteral("this")) {
                // For the listener's rows this changes nothing; for the moved program it puts in a
                // path where no file is, while the hotkey and folder stay valid.
                entry.program = program;
            }
            if (!folder.isEmpty()) {
                entry.workingDirectory = folder;
            }
            // Written before the Window is built, since the switch reads the entry as the window
            // opens.
            QCOMPARE(LoginStart::write(entry), QString());
            if (hidden) {
                // Appended text lands in the file's last group. The file is closed at the end of
                // this block, so the line is on disk before the window reads it.
                QFile file(LoginStart::entryPath());
                QVERIFY(file.open(QIODevice::Append));
                file.write("Hidden=true\n");
            }
        }
        Window window;
        // No waiting is needed: the Window's constructor returns after the tooltip is filled,
        // which is when the entry has been read.
        QCOMPARE(window.choice().isChecked(), on);
        if (reason.isEmpty()) {
            QCOMPARE(window.choice().reason(), QString());
        } else {
            QVERIFY2(window.choice().reason().contains(reason),
                     qPrintable(window.choice().reason()));
            QVERIFY(window.choice().toolTip().contains(reason));
        }
        // An unwanted notice needs time to show up. A QTRY_COMPARE with an empty list would pass
        // at once and prove nothing.
        QTest::qWait(100);
        // Where a notice is expected, `reason` has to be its whole text, although the checks above
        // take it as a part.
        QCOMPARE(window.notices, noticed ? QStringList{reason} : QStringList{});
        // An older program's entry for this folder is made this program's.
        if (on) {
            QCOMPARE(setting.entry(), setting.entryHere());
        }
    }

    // An entry that would fail at every login is never written.
    void noEntryWithoutAHotkeyTheListenerReads_data() {
        QTest::addColumn<QString>("hotkey");
        QTest::addColumn<bool>("listenerFound");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no hotkey") << QString() << true << LoginStartChoice::kNoHotkeyNotice;
        // One key is too few, so the notice is the fixed beginning followed by the text of the
        // refusal. The + binds tighter than <<, so both make one column.
        QTest::newRow("refused") << QStringLiteral("ctrl") << true
                                 << LoginStartChoice::kRefusedNotice + kTooFew;
        QTest::newRow("no listener program")
            << QStringLiteral("ctrl + alt + s") << false
            << LoginStartChoice::kNotWrittenNotice +
                   QStringLiteral("the program quorvel was not found in %1.")
                       .arg(QCoreApplication::applicationDirPath());
    }
    void noEntryWithoutAHotkeyTheListenerReads() {
        QFETCH(QString, hotkey);
        QFETCH(bool, listenerFound);
        QFETCH(QString, notice);
        Setting setting(hotkey.toStdString(), listenerFound);
        Window window;
        window.click();
        // The whole list is compared, so a second notice that has arrived by then fails the test
        // as well.
        QTRY_COMPARE(window.notices, QStringList{notice});
        QVERIFY(!window.choice().isChecked());
        // Checked besides the switch, because a file left behind would still be started at login.
        QVERIFY(!QFileInfo::exists(LoginStart::entryPath()));
    }

    // What the next login starts is what the recorder stored last; a refused recording leaves no
    // hotkey, and so no entry.
    void aHotkeyRecordedWhileOnIsTheOneAtLogin() {
        Setting setting("ctrl + alt + s");
        Window window;
        window.click();
        QTRY_VERIFY(window.choice().isChecked());

        // The tooltip is waited for, as it names the new hotkey. The entry must come out
        // unchanged: it starts this program with its option, and the hotkey is looked up in the
        // state folder at login.
        window.record({kControlLeft, kB});
        QTRY_VERIFY(window.choice().toolTip().contains(QStringLiteral("ctrl + b")));
        QVERIFY(window.choice().isChecked());
        QCOMPARE(setting.entry(), setting.entryHere());

        // Ctrl alone is refused as too short, which leaves no hotkey to start and so has to turn
        // the switch off.
        window.record({kControlLeft});
        QTRY_VERIFY(!window.choice().isChecked());
        QVERIFY(!setting.entry().has_value());
        QTRY_VERIFY(window.notices.contains(LoginStartChoice::kHotkeyGoneNotice));
        // The refusal is said before the entry goes. (The first recording's own notices come
        // when its state file is written, and may come between.)
        QVERIFY(window.notices.contains(kTooFew));
        QVERIFY(window.notices.indexOf(kTooFew) <
                window.notices.indexOf(LoginStartChoice::kHotkeyGoneNotice));
    }

    void aHotkeyRecordedWhileOffWritesNoEntry() {
        Setting setting("ctrl + alt + s");
        Window window;
        window.record({kControlLeft, kB});
        QTRY_COMPARE(window.field().hotkey(), QStringLiteral("ctrl + b"));
        // The field shows the new hotkey before its file need be written, so the pending work is
        // waited for, and the short wait after it lets queued events run. Only then does a missing
        // folder show that recording wrote no entry.
        zelvar::gui::StateFileTasks::waitForPendingWork();
        QTest::qWait(50);
        QVERIFY(!QFileInfo::exists(setting.autostartFolder()));
    }

    void aFolderThatCannotBeWrittenIsNamed() {
        Setting setting("ctrl + alt + s");
        // The folder has to exist as the place to mount on. `disk` is declared after `setting` and
        // so is destroyed before the temporary folder is removed.
        QVERIFY(QDir().mkpath(setting.autostartFolder()));
        SmallFileSystem disk(setting.autostartFolder().toStdString());
        // Not every machine lets a test mount a file system, so the test is skipped there with the
        // reason.
        if (!disk.mountFailure().empty()) {
            QSKIP(disk.mountFailure().c_str());
        }
        disk.makeReadOnly();
        Window window;
        window.click();
        QTRY_COMPARE(window.notices.size(), 1);
        const QString expected =
            LoginStartChoice::kNotWrittenNotice +
            QStringLiteral("cannot write in %1: ").arg(setting.autostartFolder());
        // Only the beginning is compared, up to the folder's name and the colon; what follows is
        // left open.
        QVERIFY2(window.notices.first().startsWith(expected), qPrintable(window.notices.first()));
        QVERIFY(!window.choice().isChecked());
    }

    // The folder reads back with every character it holds, from an entry that the system's
    // checker passes; the launchers' own reading of it is login_start_launchers_test's.
    void theEntryCarriesEveryCharacterOfTheFolder_data() {
        // The folders are never created: only the text is written and read, so names that do not
        // exist on the machine will do. The leading blank is there for a reader that trims values,
        // and the line break for one that splits lines before it undoes escapes.
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << QStringLiteral("/home/anna/z");
        QTest::newRow("quote") << QStringLiteral("/a \"b\"");
        QTest::newRow("backslash") << QStringLiteral("/a\\b\\s");
        QTest::newRow("shell characters") << QStringLiteral("/$(touch x) `y`;|&");
        QTest::newRow("percent") << QStringLiteral("/d 50% %u");
        QTest::newRow("leading blank") << QStringLiteral(" a");
        QTest::newRow("line break") << QStringLiteral("/a\nb");
        QTest::newRow("letters beyond ASCII") << QStringLiteral("/jürgen/ß folder");
    }
    void theEntryCarriesEveryCharacterOfTheFolder() {
        QFETCH(QString, folder);
        const LoginStartEntry entry{
            QStringLiteral("/usr/bin/zelvarhotkey"), {kStartListener}, folder};
        const QString text = zelvar::gui::desktopEntryText(entry, "Name", "Comment");
        // The whole entry is compared, so a character that spills from the folder into the program
        // or the arguments is noticed too.
        QCOMPARE(zelvar::gui::readDesktopEntryText(text), entry);
        QTemporaryDir root;
        QFile file(root.filePath(QStringLiteral("zelvar-hotkey-listener.desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Closing writes out what is buffered; the checker is another process and reads the file
        // from disk.
        file.close();
        QString report;
        QVERIFY2(validates(file.fileName(), report), qPrintable(report + text));
    }

    // A program whose path no launcher-independent entry can carry is started through a link of
    // the user's own, and the switch still knows it as this program.
    void aProgramWhosePathLaunchersReadApartGoesThroughALink() {
        QTemporaryDir root;
        // Entry and link go to different places: the entry under the configuration folder, the
        // link under the data folder. Both variables are restored before `root` is removed, being
        // declared after it.
        const ScopedVariable data("XDG_DATA_HOME", root.filePath("data").toLocal8Bit());
        const ScopedVariable config("XDG_CONFIG_HOME", root.filePath("config").toLocal8Bit());
        // The percent sign is what makes this path unfit, as it begins a field code in an Exec
        // line. The program has to be a real file, so a small system program is copied there.
        const QString program = root.filePath(QStringLiteral("d 50%/zelvarhotkey"));
        QVERIFY(QDir().mkpath(QFileInfo(program).path()));
        QVERIFY(QFile::copy(QStringLiteral("/bin/true"), program));
        QCOMPARE(LoginStart::write({program, {kStartListener}, root.path()}), QString());
        const QString link = root.filePath("data/zelvar-hotkey/login-start/zelvarhotkey");
        QCOMPARE(QFileInfo(link).symLinkTarget(), program);
        QFile file(LoginStart::entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The folder's name must not appear anywhere in the file, in whatever form it might be
        // escaped around the percent sign; the entry has to name the link.
        QVERIFY(!file.readAll().contains("50%"));
        QString error;
        const std::optional<LoginStartEntry> read = LoginStart::read(error);
        QVERIFY(read.has_value());
        // Reading follows the link back to the program. Without that, the switch would take its
        // own entry for another program's.
        QCOMPARE(read->program, program);

        // A plain path needs no link, and turning off leaves none.
        QCOMPARE(LoginStart::write({QStringLiteral("/bin/true"), {kStartListener}, root.path()}),
                 QString());
        // isSymLink looks at the link itself, whereas exists would follow it and also report a
        // link with a missing target as absent.
        QVERIFY(!QFileInfo(link).isSymLink());
        // The link is made anew first, so that the removal has one to take away.
        QCOMPARE(LoginStart::write({program, {kStartListener}, root.path()}), QString());
        QCOMPARE(LoginStart::remove(), QString());
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // Entries written by hand or by other tools, as far as they start a program.
    void entriesOfOthersAreRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("command");  // empty: it starts nothing
        QTest::newRow("unquoted") << QStringLiteral("[Desktop Entry]\nExec=/usr/bin/x --a b\n")
                                  << QStringList{"/usr/bin/x", "--a", "b"};
        // %U stands for files to open, of which there are none at login, so it vanishes without
        // leaving an empty argument; %% is an escaped percent sign. The command is thus x with the
        // one argument 100%.
        QTest::newRow("field codes dropped")
            << QStringLiteral("[Desktop Entry]\nExec=x %U \"100%%\"\n") << QStringList{"x", "100%"};
        // An Exec line counts only in the [Desktop Entry] group; an action's own command is not
        // what a login starts.
        QTest::newRow("other group")
            << QStringLiteral("[Desktop Action a]\nExec=x\n") << QStringList{};
        QTest::newRow("unclosed quote")
            << QStringLiteral("[Desktop Entry]\nExec=\"x\n") << QStringList{};
        QTest::newRow("folder from Path when it is the only one")
            << QStringLiteral("[Desktop Entry]\nExec=x\nPath=/p\n") << QStringList{"x"};
        QTest::newRow("disabled for GNOME")
            << QStringLiteral("[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n")
            << QStringList{};
    }
    void entriesOfOthersAreRead() {
        QFETCH(QString, text);
        QFETCH(QStringList, command);
        const std::optional<LoginStartEntry> entry = zelvar::gui::readDesktopEntryText(text);
        // An empty command in the table means that no entry may come back at all, rather than one
        // with an empty program.
        QCOMPARE(entry.has_value(), !command.isEmpty());
        if (entry) {
            // Program and arguments are joined into one list, so a word split or merged in the
            // wrong place shows up as a difference.
            QCOMPARE(QStringList{entry->program} + entry->arguments, command);
        }
    }
};

// The tests need widgets, focus and an event loop, so this main creates an application object
// before any test or data function runs; the data functions already ask it for the program's
// folder.
QTEST_MAIN(LoginStartChoiceTest)
#include "LoginStartChoiceTest.moc"

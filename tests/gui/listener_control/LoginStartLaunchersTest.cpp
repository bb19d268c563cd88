// The start-at-login entry as the launchers of Linux desktops run it: GLib's (GNOME, Xfce, MATE,
// Cinnamon), dex (i3 and other window managers) and systemd's generator (KDE Plasma and GNOME
// under systemd). Each case is a copy of the program in a folder of its own, beside a stand-in
// listener that writes down where it started and what it got; the folder is its state folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ScopedVariable.h"
#include "listener_control/DesktopEntryText.h"
#include "listener_control/LoginStartEntry.h"

using zelvar::gui::LoginStartEntry;
using zelvar::gui::testing::ScopedVariable;
namespace LoginStart = zelvar::gui::LoginStart;

namespace {

const QString kProgram = QStringLiteral(ZELVAR_GUI_PATH);
const QString kOption = QStringLiteral("--start-listener");

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        return {-1, program + QStringLiteral(" did not end: ") + process.errorString()};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// A folder with a copy of the program, a stand-in listener and a stored hotkey.
struct Installation {
    QString folder;
    QString program;

    Installation(const QString& root, const QString& name, const QByteArray& hotkey)
        : folder(root + u'/' + name), program(folder + QStringLiteral("/zelvarhotkey")) {
        QDir().mkpath(folder + QStringLiteral("/assets"));
        QFile::copy(kProgram, program);
        QFile listener(folder + QStringLiteral("/quorvel"));
        if (listener.open(QIODevice::WriteOnly)) {
            listener.write(
                "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > "
                "\"$STARTED.part\"\nmv \"$STARTED.part\" \"$STARTED\"\n");
            listener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
        }
        QFile stored(folder + QStringLiteral("/assets/currentHotkey.txt"));
        if (stored.open(QIODevice::WriteOnly)) {
            stored.write(hotkey);
        }
    }
    bool isComplete() const {
        return QFileInfo(program).isExecutable() &&
               QFileInfo(folder + QStringLiteral("/quorvel")).isExecutable();
    }
};

// A home of the test's own, where the entry and the link go; the stand-in listener writes down
// its start in `started`.
struct Home {
    QTemporaryDir root;
    ScopedVariable config{"XDG_CONFIG_HOME", root.filePath("config").toLocal8Bit()};
    ScopedVariable data{"XDG_DATA_HOME", root.filePath("data").toLocal8Bit()};
    QString started = root.filePath(QStringLiteral("started"));
    ScopedVariable record{"STARTED", started.toLocal8Bit()};
};

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class LoginStartLaunchersTest : public QObject {
    Q_OBJECT

private slots:
    void eachLauncherStartsTheStoredHotkeyInItsFolder_data() {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("hotkey");
        QTest::addColumn<QString>("folder");
        const QList<std::pair<QString, QString>> cases{
            {QStringLiteral("ctrl + alt + s"), QStringLiteral("plain")},
            {QStringLiteral("ctrl + \""), QStringLiteral("a \"b\"")},
            {QStringLiteral("ctrl + %"), QStringLiteral("d 50%")},
            {QStringLiteral("ctrl + $"), QStringLiteral("$(touch x) `y`;|&")},
            {QStringLiteral("ctrl + \\"), QStringLiteral("a\\b")},
            // A specifier of systemd's, and a field code of the desktop entries'.
            {QStringLiteral("ctrl + '"), QStringLiteral("it's %u %h")},
            {QStringLiteral("alt + ä"), QStringLiteral("jürgen ß")},
        };
        for (const QString& launcher : {QStringLiteral("gio"), QStringLiteral("dex")}) {
            for (const auto& [hotkey, folder] : cases) {
                QTest::newRow(
                    qPrintable(launcher + u' ' + hotkey + QStringLiteral(" in ") + folder))
                    << launcher << hotkey << folder;
            }
        }
    }
    void eachLauncherStartsTheStoredHotkeyInItsFolder() {
        QFETCH(QString, launcher);
        QFETCH(QString, hotkey);
        QFETCH(QString, folder);
        const Home home;
        const Installation installation(home.root.path(), folder, hotkey.toUtf8());
        QVERIFY(installation.isComplete());
        QCOMPARE(LoginStart::write({installation.program, {kOption}, installation.folder}),
                 QString());

        const Run launched =
            launcher == QStringLiteral("gio")
                ? run(launcher, {QStringLiteral("launch"), LoginStart::entryPath()})
                : run(launcher, {LoginStart::entryPath()});
        QVERIFY2(launched.exitCode == 0, qPrintable(launched.output));
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(home.started), qPrintable(launched.output),
                                  30000);
        QCOMPARE(readAll(home.started), installation.folder + u'\n' + hotkey + u'\n');
        // Nothing in the entry ran as a command of a shell's.
        QVERIFY(!QFileInfo::exists(home.root.filePath(QStringLiteral("x"))));
        QVERIFY(!QFileInfo::exists(QDir::home().filePath(QStringLiteral("x"))));
    }

    // systemd's generator makes each entry a unit; systemd itself does not run here, so the test
    // takes its unit as systemd's own checker reads it: it starts the program as it is, and
    // names no folder of its own, which the program would have to trust.
    void systemdsGeneratorMakesAUnitThatStartsTheProgram_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << QStringLiteral("plain");
        QTest::newRow("percent") << QStringLiteral("d 50%");
        QTest::newRow("specifier") << QStringLiteral("it's %u %h");
        QTest::newRow("quote and backslash") << QStringLiteral("a \"b\" \\c");
    }
    void systemdsGeneratorMakesAUnitThatStartsTheProgram() {
        QFETCH(QString, folder);
        const QString generator =
            QStringLiteral("/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator");
        if (!QFileInfo(generator).isExecutable()) {
            QSKIP("systemd's generator of autostart units is not installed");
        }
        const Home home;
        const ScopedVariable configDirs("XDG_CONFIG_DIRS",
                                        home.root.filePath("none").toLocal8Bit());
        const ScopedVariable runtime("XDG_RUNTIME_DIR", home.root.path().toLocal8Bit());
        const Installation installation(home.root.path(), folder, "ctrl + alt + s");
        QVERIFY(installation.isComplete());
        QCOMPARE(LoginStart::write({installation.program, {kOption}, installation.folder}),
                 QString());

        const QString units = home.root.filePath(QStringLiteral("units"));
        QVERIFY(QDir().mkpath(units));
        const Run generated = run(generator, {units, units, units});
        QVERIFY2(generated.exitCode == 0, qPrintable(generated.output));
        const QString unit =
            units + QStringLiteral("/app-zelvar\\x2dhotkey\\x2dlistener@autostart.service");
        QVERIFY2(QFileInfo::exists(unit), qPrintable(generated.output));
        const Run verified = run(QStringLiteral("systemd-analyze"),
                                 {QStringLiteral("verify"), QStringLiteral("--user"), unit});
        QVERIFY2(verified.exitCode == 0 && verified.output.trimmed().isEmpty(),
                 qPrintable(verified.output));

        QStringList exec;
        bool namesAFolder = false;
        for (const QString& line : readAll(unit).split(u'\n')) {
            if (line.startsWith(QStringLiteral("ExecStart="))) {
                exec << line;
            }
            namesAFolder = namesAFolder || line.startsWith(QStringLiteral("WorkingDirectory="));
        }
        // The program's path holds nothing that systemd reads as a quote, an escape or a
        // specifier: it is this program's, or the link to it.
        QCOMPARE(exec.size(), 1);
        const QString prefix = QStringLiteral("ExecStart=:");
        const QString suffix = u' ' + kOption;
        QVERIFY2(exec.front().startsWith(prefix) && exec.front().endsWith(suffix),
                 qPrintable(exec.front()));
        QString quoted = exec.front().mid(prefix.size());
        quoted.chop(suffix.size());
        if (quoted.startsWith(u'"') && quoted.endsWith(u'"')) {
            quoted = quoted.mid(1, quoted.size() - 2);
        }
        QVERIFY2(zelvar::gui::launchersReadAlike(quoted), qPrintable(exec.front()));
        QCOMPARE(QFileInfo(quoted).canonicalFilePath(),
                 QFileInfo(installation.program).canonicalFilePath());
        QVERIFY(!namesAFolder);

        // What the unit runs, run by hand, starts the stored hotkey in the folder.
        const Run login = run(quoted, {kOption});
        QVERIFY2(login.exitCode == 0, qPrintable(login.output));
        QCOMPARE(readAll(home.started), installation.folder + QStringLiteral("\nctrl + alt + s\n"));
    }

    // The line break an editor ends the file with is no part of the hotkey, as for the start
    // button; the file is left as it is.
    void aFinalLineBreakOfTheFileIsDropped() {
        const Home home;
        const Installation installation(home.root.path(), QStringLiteral("app"),
                                        "ctrl + alt + s\r\n");
        QCOMPARE(LoginStart::write({installation.program, {kOption}, installation.folder}),
                 QString());
        const Run login = run(installation.program, {kOption});
        QVERIFY2(login.exitCode == 0, qPrintable(login.output));
        QCOMPARE(readAll(home.started), installation.folder + QStringLiteral("\nctrl + alt + s\n"));
        QCOMPARE(readAll(installation.folder + QStringLiteral("/assets/currentHotkey.txt")),
                 QStringLiteral("ctrl + alt + s\r\n"));
    }

    // At login, what keeps the listener from starting is said, and nothing starts.
    void whatKeepsTheListenerFromStartingIsSaid_data() {
        QTest::addColumn<QByteArray>("hotkey");  // stored
        QTest::addColumn<bool>("entry");
        QTest::addColumn<QString>("said");
        QTest::newRow("no entry") << QByteArray("ctrl + alt + s") << false
                                  << QStringLiteral("there is no start-at-login entry in ");
        QTest::newRow("no hotkey")
            << QByteArray() << true << QStringLiteral("no hotkey is stored in ");
        QTest::newRow("a refused hotkey")
            << QByteArray("ctrl") << true << QStringLiteral("cannot be used: Please select 2");
        QTest::newRow("not UTF-8")
            << QByteArray("ctrl + \xff") << true << QStringLiteral("cannot read the hotkey: ");
        QTest::newRow("a line break within")
            << QByteArray("ctrl + a\nctrl + b") << true
            << QStringLiteral("holds a NUL character or a line break");
    }
    void whatKeepsTheListenerFromStartingIsSaid() {
        QFETCH(QByteArray, hotkey);
        QFETCH(bool, entry);
        QFETCH(QString, said);
        const Home home;
        const Installation installation(home.root.path(), QStringLiteral("app"), hotkey);
        if (entry) {
            QCOMPARE(LoginStart::write({installation.program, {kOption}, installation.folder}),
                     QString());
        }
        // With no display, as early in a login as may be.
        const ScopedVariable display("DISPLAY", {}, false);
        const ScopedVariable wayland("WAYLAND_DISPLAY", {}, false);
        const Run login = run(installation.program, {kOption});
        QCOMPARE(login.exitCode, 1);
        QVERIFY2(login.output.startsWith(
                     QStringLiteral("Zelvar Hotkey could not start the listener: ")) &&
                     login.output.contains(said),
                 qPrintable(login.output));
        QVERIFY(!QFileInfo::exists(home.started));
        QCOMPARE(readAll(installation.folder + QStringLiteral("/assets/currentHotkey.txt")),
                 QString::fromUtf8(hotkey));
    }
};

QTEST_GUILESS_MAIN(LoginStartLaunchersTest)
#include "LoginStartLaunchersTest.moc"
